#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs commands in turns and prints, for each, its wall times and its memory.

usage: measure.py [--no-memory] ROUNDS COMMAND [ARG...] [::: COMMAND [ARG...]]...

Each round runs every command once, the first of them one further along each round, so that
the commands compared meet the machine as it is meanwhile. Standard input and output are
/dev/null. For each command, in the order given, one line:
    MEDIAN BEST P10 P90 PEAK_KB ANON_KB
the median, the least, the 10th and the 90th percentile of its wall times in seconds; the
peak of its resident memory (mapped files too); and the peak of its anonymous memory, which
is the program's own beside the files it maps. The memory comes from runs of its own after
the timed ones (0 0 with --no-memory):
  - the resident peak is /usr/bin/time's (GNU time, "%M"), of a child time forks: a process
    started from this one would carry this interpreter's memory into its figure, since the
    kernel counts, at exec, the peak of the memory that the process had before it (about
    13 MB of Python's own; a vfork shares it). Without /usr/bin/time, "-" is printed.
  - the anonymous peak is RssAnon of /proc/PID/status, sampled every half millisecond: pages
    of this interpreter are no longer the child's after exec.
A command that fails ends the measuring with status 1.
"""
import os
import statistics
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def spawn(argv):
    null_in = os.open(os.devnull, os.O_RDONLY)
    null_out = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null_in, 0), (os.POSIX_SPAWN_DUP2, null_out, 1)]
    try:
        return os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    finally:
        os.close(null_in)
        os.close(null_out)


def check(argv, status):
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        print("measure: %s exited with %d" % (" ".join(argv), code), file=sys.stderr)
        sys.exit(1)


def timed(argv):
    start = time.perf_counter()
    pid = spawn(argv)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    check(argv, status)
    return elapsed


def resident_peak_kb(argv):
    if not os.access(TIME, os.X_OK):
        return "-"
    with tempfile.NamedTemporaryFile("r") as report:
        command = [TIME, "-f", "%M", "-o", report.name] + argv
        _, status = os.waitpid(spawn(command), 0)
        check(argv, status)
        return report.read().split()[-1]


def rss_anon_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("RssAnon:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0  # gone, or a zombie, which has no memory left


def anonymous_peak_kb(argv):
    pid = spawn(argv)
    peak = 0
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        peak = max(peak, rss_anon_kb(pid))
        time.sleep(0.0005)
    check(argv, status)
    return peak


def main():
    args = sys.argv[1:]
    memory = True
    if args and args[0] == "--no-memory":
        memory, args = False, args[1:]
    if len(args) < 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    rounds = int(args[0])
    commands, current = [], []
    for word in args[1:] + [":::"]:
        if word == ":::":
            if current:
                commands.append(current)
            current = []
        else:
            current.append(word)
    times = [[] for _ in commands]
    for r in range(rounds):
        for k in range(len(commands)):
            i = (r + k) % len(commands)
            times[i].append(timed(commands[i]))
    for argv, runs in zip(commands, times):
        runs.sort()
        if len(runs) > 1:
            deciles = statistics.quantiles(runs, n=10, method="inclusive")
            p10, p90 = deciles[0], deciles[-1]
        else:
            p10 = p90 = runs[0]
        peak, anon = (resident_peak_kb(argv), anonymous_peak_kb(argv)) if memory else (0, 0)
        print("%.6f %.6f %.6f %.6f %s %d" % (statistics.median(runs), runs[0], p10, p90, peak,
                                             anon))


if __name__ == "__main__":
    main()

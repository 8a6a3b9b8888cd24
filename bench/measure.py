#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs a command several times and prints its best wall time in seconds and its peak
resident memory in kilobytes (the most of any run), as "SECONDS KILOBYTES".

usage: measure.py ROUNDS STDIN_FILE STDOUT_FILE COMMAND [ARG...]
STDIN_FILE and STDOUT_FILE may be "-" for none (/dev/null).
The memory figure comes from the kernel's accounting of each finished child (wait4), so no
time(1) program is needed.
"""
import os
import sys
import time


def run_once(stdin_name, stdout_name, argv):
    stdin = os.open(os.devnull if stdin_name == "-" else stdin_name, os.O_RDONLY)
    stdout = os.open(os.devnull if stdout_name == "-" else stdout_name,
                     os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    # posix_spawn starts the child without a copy of this interpreter's memory, so the
    # child's peak is its own.
    actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, stdout, 1)]
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(stdin)
    os.close(stdout)
    return elapsed, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def main():
    rounds, stdin_name, stdout_name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    argv = sys.argv[4:]
    best, peak = float("inf"), 0
    for _ in range(rounds):
        elapsed, rss, code = run_once(stdin_name, stdout_name, argv)
        if code != 0:
            print("measure: %s exited with %d" % (" ".join(argv), code), file=sys.stderr)
            sys.exit(1)
        best, peak = min(best, elapsed), max(peak, rss)
    print("%.6f %d" % (best, peak))


if __name__ == "__main__":
    main()

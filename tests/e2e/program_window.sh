# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the scripts that drive the desktop program in an X server; they define fail().

# await_window PATTERN TRIES PID WHO: waits up to TRIES tenths of a second for a window whose
# name matches PATTERN and sets window to its id, empty when none showed. Fails when the
# program PID ends first; WHO names it in the message ("the program", "vantorel").
await_window() {
  local pattern=$1 tries=$2 pid=$3 who=$4
  window=
  for _ in $(seq 1 "$tries"); do
    window=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$who ended before its window showed"
    sleep 0.1
  done
}

# end_by_sigterm PID WHO: sends the program SIGTERM and fails unless it ends within five
# seconds with status 0.
end_by_sigterm() {
  local pid=$1 who=$2
  kill -TERM "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$who did not end on SIGTERM"
  wait "$pid" || fail "$who ended with status $?"
}

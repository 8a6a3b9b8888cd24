#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts the program from a program folder of its own whose settings file vtrl.ini is a FIFO,
# then a link to /dev/zero, under the X server xvfb-run gives. Either way the window must show
# within a few seconds (the settings file read as empty text, without waiting for a writer or
# reading on), and at the close, on SIGTERM, the program must say that it cannot write the
# settings there instead of writing into the FIFO.
set -euo pipefail
binary=$1
dir=$(mktemp -d)
pid=
reader=
trap 'kill "$pid" "$reader" 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$binary" "$dir/vantorel"
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"$dir/$doc"; done
mkdir "$dir/home"
export HOME=$dir/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME

fail() { echo "FAIL: $*" >&2; exit 1; }

for kind in fifo zero; do
  rm -f "$dir/vtrl.ini" "$dir/captured" "$dir/stderr"
  reader=
  if [ $kind = fifo ]; then
    mkfifo "$dir/vtrl.ini"
    # A reader waits on the FIFO: whatever the program wrote into it would land here.
    cat "$dir/vtrl.ini" >"$dir/captured" &
    reader=$!
  else
    ln -s /dev/zero "$dir/vtrl.ini"
  fi

  "$dir/vantorel" 2>"$dir/stderr" &
  pid=$!
  window=
  for _ in $(seq 1 50); do
    window=$(xdotool search --name '^Vantorel v1\.03$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$kind: the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$window" ] || fail "$kind: no window within five seconds"

  kill -TERM "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$kind: the program did not end on SIGTERM"
  wait "$pid" || fail "$kind: the program ended with status $?"
  pid=

  message="Не удалось записать файл $dir/vtrl.ini: это не обычный файл"
  grep -qxF "$message" "$dir/stderr" || fail "$kind: no '$message' at close (got: $(cat "$dir/stderr"))"
  if [ $kind = fifo ]; then
    [ -p "$dir/vtrl.ini" ] || fail "fifo: the FIFO was replaced"
    # Let the waiting reader go: a writer that opens and closes gives it the end of the file.
    timeout 5 bash -c ': >"$1"' _ "$dir/vtrl.ini" || true
    wait "$reader" || true
    reader=
    [ ! -s "$dir/captured" ] || fail "fifo: the settings were written into the FIFO"
  else
    [ "$(readlink "$dir/vtrl.ini")" = /dev/zero ] || fail "zero: the link was replaced"
  fi
  echo "$kind: ok"
done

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
source "$(dirname "$0")/program_window.sh"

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
  await_window '^Vantorel v1\.03$' 50 "$pid" "$kind: the program"
  [ -n "$window" ] || fail "$kind: no window within five seconds"

  end_by_sigterm "$pid" "$kind: the program"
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

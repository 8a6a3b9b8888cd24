#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop program on the offscreen platform, ended by SIGTERM (which runs the close
# sequence): copied alone, as installed, it reads and writes its settings in the user's
# configuration folder and writes nothing beside itself; without HOME it saves no settings
# and says so; beside its help documents it keeps the settings in its own folder.
set -u
binary=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
only() { [ "$(cd "$1" && find . -mindepth 1 | sort | tr '\n' ' ')" = "$2" ]; }

mkdir "$work/installed" "$work/own" "$work/home" "$work/tmp"
mkdir -m 0700 "$work/runtime"  # Qt's runtime folder, so that it makes none of its own
cp "$binary" "$work/installed/vantorel"
cp "$binary" "$work/own/vantorel"
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"$work/own/$doc"; done

# Starts a copy of the program with only the variables given, waits until it handles
# SIGTERM, sends it and waits for the end; rc and err hold the exit status and stderr.
run_and_end() {
  local program=$1
  shift
  env -u HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u TMPDIR QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$work/runtime" "$@" "$program" >"$work/out" 2>"$work/err" &
  pid=$!
  local caught=
  for _ in $(seq 1 100); do
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    [ -n "$caught" ] && (((0x$caught >> 14) & 1)) && break
    caught=
    sleep 0.1
  done
  [ -n "$caught" ] || fail "the program did not come to handle SIGTERM"
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  pid=
  err=$(cat "$work/err")
}

# Installed: the settings already in XDG_CONFIG_HOME are read and written back there.
config=$work/home/config/Vantorel
mkdir -p "$config"
printf 'fontsize=13\r\n' >"$config/vtrl.ini"
run_and_end "$work/installed/vantorel" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
[ "$rc" -eq 0 ] || fail "installed: exit $rc ($err)"
[ "$(wc -l <"$config/vtrl.ini")" -eq 25 ] || fail "installed: vtrl.ini not written at close"
grep -qa '^fontsize=13' "$config/vtrl.ini" || fail "installed: the settings read were not these"
only "$config" "./vtrl.ini " || fail "installed: $config holds $(ls -A "$config")"
only "$work/installed" "./vantorel " || fail "installed: wrote beside itself: $(ls -A "$work/installed")"
[ -e "$work/home/.cache/Vantorel" ] && fail "installed: the cache folder made without a preview"

# Installed with HOME only: the folder is made at close, under HOME.
rm -rf "$work/home"/* "$work/home"/.[!.]*
run_and_end "$work/installed/vantorel" HOME="$work/home"
[ -f "$work/home/.config/Vantorel/vtrl.ini" ] || fail "installed: no \$HOME/.config/Vantorel/vtrl.ini"
[ "$(stat -c %a "$work/home/.config/Vantorel")" = 700 ] ||
  fail "installed: \$HOME/.config/Vantorel made with mode $(stat -c %a "$work/home/.config/Vantorel")"
only "$work/installed" "./vantorel " || fail "installed: wrote beside itself: $(ls -A "$work/installed")"

# No HOME: nothing saved, the message once, no folder left in TMPDIR.
run_and_end "$work/installed/vantorel" TMPDIR="$work/tmp"
[ "$rc" -eq 0 ] || fail "no HOME: exit $rc ($err)"
[ "$(grep -c 'Не удалось записать файл vtrl.ini' "$work/err")" -eq 1 ] ||
  fail "no HOME: stderr lacks the one message ($err)"
only "$work/installed" "./vantorel " || fail "no HOME: wrote beside itself: $(ls -A "$work/installed")"
left=$(find "$work/tmp" -mindepth 1 -name 'vantorel*')
[ -z "$left" ] || fail "no HOME: left $left"

# Beside its help documents: its own folder, whatever HOME says.
rm -rf "$work/home"/* "$work/home"/.[!.]*
run_and_end "$work/own/vantorel" HOME="$work/home"
[ "$(wc -l <"$work/own/vtrl.ini")" -eq 25 ] || fail "own folder: vtrl.ini not written there"
[ -e "$work/home/.config/Vantorel" ] && fail "own folder: the user's folder made"

[ "$failures" -eq 0 ] && echo "ok"
exit $((failures > 0))

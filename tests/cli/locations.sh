#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert reads the settings of the program's own folder, or of the user's folders
# when it runs as installed, and creates no folder for them.
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
empty() { [ -z "$(ls -A "$1")" ]; }

# A copy of the program alone is laid out as installed: no help documents beside it.
mkdir installed own home tmp
cp "$convert" installed/vantorel-convert
cp "$convert" own/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"own/$doc"; done
printf '\r\nTitle\r\n\r\nBody text.\r\n' >text.txt

# Runs a copy of the program on text.txt with only the variables given; out holds the page.
run() {
  local program=$1
  shift
  env -u HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u TMPDIR "$@" "$program" html text.txt \
    >out 2>err
  rc=$?
  [ "$rc" -eq 0 ] || fail "exit $rc with $*: $(cat err)"
}
uses_pre() { grep -qaF '<pre>' out; }
settings() { mkdir -p "$(dirname "$1")" && printf 'pre=true\r\n' >"$1"; }

# No settings anywhere: the built-in ones, and the empty HOME stays empty.
run installed/vantorel-convert HOME="$work/home"
uses_pre && fail "installed, empty HOME: not the built-in settings"
empty home || fail "installed, empty HOME: made $(cd home && find . -mindepth 1)"
run installed/vantorel-convert HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_CACHE_HOME="$work/home/cache"
empty home || fail "installed, XDG set: made $(cd home && find . -mindepth 1)"
run installed/vantorel-convert TMPDIR="$work/tmp"
uses_pre && fail "installed, no HOME: not the built-in settings"
empty tmp || fail "installed, no HOME: made $(cd tmp && find . -mindepth 1)"
run installed/vantorel-convert HOME=home
uses_pre && fail "installed, relative HOME: not the built-in settings"
[ "$(ls installed)" = vantorel-convert ] || fail "installed: wrote beside itself: $(ls installed)"

# The settings file is read where the layout says, and only there.
settings home/.config/Vantorel/vtrl.ini
run installed/vantorel-convert HOME="$work/home"
uses_pre || fail "installed: \$HOME/.config/Vantorel/vtrl.ini not used"
[ "$(cd home && find . -mindepth 1 | sort | tr '\n' ' ')" = \
  "./.config ./.config/Vantorel ./.config/Vantorel/vtrl.ini " ] ||
  fail "installed: HOME changed: $(cd home && find . -mindepth 1)"
run installed/vantorel-convert HOME="$work/home" XDG_CONFIG_HOME="$work/xdg"
uses_pre && fail "installed: \$HOME/.config used although XDG_CONFIG_HOME is set"
[ -e xdg ] && fail "installed: XDG_CONFIG_HOME made"
run installed/vantorel-convert HOME="$work/home" XDG_CONFIG_HOME=xdg
uses_pre || fail "installed: a relative XDG_CONFIG_HOME was not ignored"
settings xdg/Vantorel/vtrl.ini
run installed/vantorel-convert XDG_CONFIG_HOME="$work/xdg"
uses_pre || fail "installed: \$XDG_CONFIG_HOME/Vantorel/vtrl.ini not used"
run own/vantorel-convert HOME="$work/home" XDG_CONFIG_HOME="$work/xdg"
uses_pre && fail "own folder: the user's settings used"
settings own/vtrl.ini
run own/vantorel-convert HOME="$work/home"
uses_pre || fail "own folder: its vtrl.ini not used"

[ "$failures" -eq 0 ] && echo "ok"
exit $((failures > 0))

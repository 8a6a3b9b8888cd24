#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts the program from a program folder of its own (its help documents beside it, so it
# keeps its settings there) under the X server xvfb-run gives, waits for its window, checks
# that the window is drawn, ends it with SIGTERM and checks that the close sequence ran: the
# settings file written, the preview file gone.
set -euo pipefail
binary=$1
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$binary" "$dir/vantorel"
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"$dir/$doc"; done
mkdir "$dir/home"
export HOME=$dir/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME
printf 'preview' > "$dir/mytempfile.htm"

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/program_window.sh"

"$dir/vantorel" &
pid=$!

await_window '^Vantorel v1\.03$' 100 "$pid" "the program"
[ -n "$window" ] || fail "no window titled 'Vantorel v1.03'"
sleep 0.5  # let it paint

geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry"
import -window root "$dir/screen.png"
# A drawn window has its menu bar, buttons, editor and status line: many colours on the
# screen, not the one of an empty X server.
colours=$(convert "$dir/screen.png" -format '%k' info:)
echo "colours on screen: $colours"
[ "$colours" -ge 8 ] || fail "the screen looks blank ($colours colours)"
if [ -n "${VANTOREL_SHOTS:-}" ]; then cp "$dir/screen.png" "$VANTOREL_SHOTS/e2e-window.png"; fi

[ ! -e "$dir/vtrl.ini" ] || fail "the settings file was written before the close"
end_by_sigterm "$pid" "the program"

[ -f "$dir/vtrl.ini" ] || fail "no settings file after the close"
lines=$(wc -l < "$dir/vtrl.ini")
[ "$lines" -eq 25 ] || fail "the settings file has $lines lines, not 25"
[ ! -e "$dir/mytempfile.htm" ] || fail "the preview file is still there"
[ ! -e "$dir/home/.config/Vantorel" ] || fail "the user's configuration folder was made"
echo "ok"

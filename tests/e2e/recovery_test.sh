#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A changed document read from a file survives SIGTERM under its name: the program, started
# from a program folder of its own under the X server xvfb-run gives, opens a page given on
# the command line, the page is typed into, the program gets SIGTERM; started again, it offers
# the unsaved document, the offer is answered with its first button (Восстановить), and the
# title names the page again, marked changed. The page itself is never written.
set -euo pipefail
binary=$1
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
cp "$binary" "$dir/vantorel"
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"$dir/$doc"; done
mkdir "$dir/home" "$dir/texts"
export HOME=$dir/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/program_window.sh"

# The unsaved document is kept in the user's cache folder, wherever the program runs from.
recovery=$HOME/.cache/Vantorel/unsaved-document
page=$dir/texts/story.htm
printf '<html><head><title>t</title></head>\r\n<body>\r\n<p>text</p>\r\n</body></html>\r\n' >"$page"
cp "$page" "$dir/page.before"

"$dir/vantorel" "$page" &
pid=$!
await_window '^story\.htm — Vantorel$' 100 "$pid" "the program"
[ -n "$window" ] || fail "no window titled for story.htm: $(xdotool search --pid "$pid" getwindowname %@ 2>&1)"
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool type --delay 50 "edited "
await_window '^story\.htm\* — Vantorel$' 50 "$pid" "the program"
[ -n "$window" ] || fail "typing did not mark the document changed: $(xdotool getwindowname "$window" 2>&1)"

end_by_sigterm "$pid" "the program"
pid=
[ -f "$recovery" ] || fail "no recovery file after SIGTERM: $(cd "$HOME" && find .)"
grep -q 'edited ' "$recovery" || fail "the recovery file does not hold the typing"
[ -f "$recovery.name" ] || fail "no note of the document's name beside the recovery file"
cmp -s "$page" "$dir/page.before" || fail "the page was written at SIGTERM"

"$dir/vantorel" &
pid=$!
# The offer is a message box titled with the program's name, answered once it is shown.
offer=
for _ in $(seq 1 100); do
  offer=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n 1 || true)
  [ -n "$offer" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it offered the document"
  sleep 0.1
done
[ -n "$offer" ] || fail "no offer of the unsaved document"
sleep 0.3
xdotool windowfocus --sync "$offer"
xdotool key Return
await_window '^story\.htm\* — Vantorel$' 50 "$pid" "the program"
[ -n "$window" ] || fail "the restored document is not titled story.htm*: $(xdotool search --pid "$pid" getwindowname %@ 2>&1)"
[ ! -e "$recovery" ] || fail "the recovery file stayed after it was restored"
[ ! -e "$recovery.name" ] || fail "the note of its name stayed after it was restored"
if [ -n "${VANTOREL_SHOTS:-}" ]; then import -window root "$VANTOREL_SHOTS/e2e-recovered.png"; fi

end_by_sigterm "$pid" "the program"
pid=
cmp -s "$page" "$dir/page.before" || fail "the page was written"
echo "ok"

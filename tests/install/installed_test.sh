#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed programs: installed under a prefix of their own, run with a fresh HOME under the
# X server xvfb-run gives. vantorel-convert answers --version and every verb's --help and
# converts; vantorel starts, finds its help documents in the prefix's data folder, keeps its
# settings in HOME's config folder at the close, and nothing under the prefix changes. The text
# it is given as an argument is opened.
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../e2e/program_window.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vantorel bin/vantorel-convert share/vantorel/about.rtf share/vantorel/helpfor.rtf \
  share/vantorel/abouthtml.rtf share/man/man1/vantorel.1.gz share/man/man1/vantorel-convert.1.gz \
  share/bash-completion/completions/vantorel-convert share/applications/vantorel.desktop \
  share/metainfo/org.vantorel.Vantorel.metainfo.xml share/icons/hicolor/scalable/apps/vantorel.svg \
  share/doc/vantorel/copyright; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
# Every file and folder under the prefix with its kind, size, mode and time of change.
listing() { (cd "$prefix" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort); }
listing >"$work/before"

mkdir "$work/home" "$work/here"
cd "$work/here"
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_CACHE_HOME
convert=$prefix/bin/vantorel-convert
[ "$("$convert" --version)" = "vantorel-convert $("$build/bin/vantorel-convert" --version | cut -d' ' -f2)" ] ||
  fail "--version: $("$convert" --version)"
for verb in html text recode batch; do
  "$convert" "$verb" --help >/dev/null || fail "$verb --help: exit $?"
done
printf 'Заголовок\r\n\r\nПервый абзац текста.\r\n' | iconv -f UTF-8 -t CP1251 >story.txt
"$convert" html story.txt -o story.htm || fail "html: exit $?"
grep -qi '<html>' story.htm || fail "html: no page"
[ -z "$(ls -A "$HOME")" ] || fail "vantorel-convert made $(ls -A "$HOME") in HOME"

"$prefix/bin/vantorel" "$work/here/story.txt" &
pid=$!
# The text given opened: the title names the text file, the document's own until it is
# converted into a page.
await_window '^story\.txt — Vantorel$' 100 "$pid" vantorel
[ -n "$window" ] || fail "no window titled for story.txt: $(xdotool search --pid "$pid" getwindowname %@ 2>&1)"
sleep 0.5
xdotool windowfocus --sync "$window"

# "Справка" > "О программе": the last menu of the menu bar, its first entry.
xdotool key alt
sleep 0.3
xdotool key Left Down Return
await_window '^Form4$' 50 "$pid" vantorel
[ -n "$window" ] || fail "the help document did not open (a message that it is missing?)"

end_by_sigterm "$pid" vantorel
pid=

settings=$HOME/.config/Vantorel/vtrl.ini
[ -f "$settings" ] || fail "no settings in HOME's config folder: $(cd "$HOME" && find . | tr '\n' ' ')"
[ "$(wc -l <"$settings")" -ge 25 ] || fail "the settings file has $(wc -l <"$settings") lines"
[ ! -e "$HOME/.cache/Vantorel/mytempfile.htm" ] || fail "the preview file stayed"
listing >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "something under the prefix changed"
echo "the installed programs run and keep to the user's folders"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop entry and the AppStream metadata pass their validators, and the bash completion
# of vantorel-convert offers what the program takes.
set -u
export LC_ALL=C.UTF-8
convert=$1
desktop=$2
metainfo=$3
completion=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if command -v desktop-file-validate >/dev/null; then
  said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $said"
  [ -z "$said" ] || fail "desktop-file-validate: $said"
else
  echo "SKIP: no desktop-file-validate"
fi
for key in 'Name' 'Name\[ru\]' 'Comment' 'Comment\[ru\]'; do
  grep -q "^$key=." "$desktop" || fail "the desktop entry has no $key"
done
if command -v appstreamcli >/dev/null; then
  said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $said"
  grep -q '^[EW]:' <<<"$said" && fail "appstreamcli: $said"
else
  echo "SKIP: no appstreamcli"
fi
grep -q '<screenshot type="default">' "$metainfo" || fail "no default screenshot"
grep -q "<release version=\"$("$convert" --version | sed 's/^vantorel-convert //')\"" "$metainfo" ||
  fail "the metadata's release is not the program's version"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the metadata does not launch $(basename "$desktop")"

# complete WORD...: what the completion offers for the last word, sorted, on one line.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vantorel_convert
           [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' _ "$completion" "$convert" "$@"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dir" && : >"$work/dir/story.txt" && : >"$work/dir/story.htm" && : >"$work/dfile"

verbs=$( ("$convert" --help | sed -n 's/^  vantorel-convert \([a-z]\{1,\}\) .*/\1/p'; echo --help; echo --version) |
  LC_ALL=C sort | tr '\n' ' ')
# The names of the code pages, from the table of --help, and the two that pages are written in.
pages=$("$convert" --help | sed -n '/^Кодировки (/,/^$/p' | grep '^  ' | tr -d ',')
from=$(printf '%s\n' $pages auto | LC_ALL=C sort | tr '\n' ' ')
[ "$(echo "$pages" | wc -l)" -eq 6 ] || fail "--help does not name the six code pages"
written=$(echo "$pages" | grep -E '^ *(windows-1251|utf-8) ' | tr ' ' '\n' | grep . | LC_ALL=C sort | tr '\n' ' ')
# The options of a verb's --help that start with a prefix, sorted, on one line.
options_of() {  # VERB PREFIX
  "$convert" "$1" --help | awk 'match($0, /^ +-/) && RLENGTH <= 7 { for (i = 1; i <= NF && $i ~ /^-/; i++) { sub(/[=,].*/, "", $i); print $i } }' |
    grep -- "^$2" | LC_ALL=C sort | tr '\n' ' '
}
while IFS='|' read -r want words; do
  want=${want//@verbs/$verbs}
  want=${want//@from/$from}
  want=${want//@written/$written}
  want=${want//@html--/$(options_of html --)}
  want=${want//@batch-/$(options_of batch -)}
  eval "set -- $words"
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "'$words': offered '$got', expected '$want'"
done <<ROWS
@verbs|''
html |h
@html--|html --
@batch-|batch -
@from|recode --from ''
koi koi8-r koi8r |recode --from = k
utf-8 utf8 |recode -o x --from u
@written|text --to ''
@written|recode --from dos --to = ''
1251 |html --charset 1
mac mac-cyrillic maccyrillic |recode --from ma
$work/dir/story.htm $work/dir/story.txt |html -o $work/dir/s
$work/dir/story.htm $work/dir/story.txt |text --output = $work/dir/s
$work/dir/story.htm $work/dir/story.txt |batch -j 2 $work/dir/
$work/dir |batch -r -d $work/d
$work/dir |batch --output-dir = $work/d
|html -- --o
ROWS

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the desktop entry, the metadata and the completion are sound"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A story as it is written today (one line a paragraph, an empty line between, a chapter
# heading, dialogue, a scene break, an https address and an e-mail address) through
# vantorel-convert html with every option on: a page tidy finds nothing to say about, with
# the heading, paragraphs and links in place; and back through text and html again, the same
# paragraphs, headings and characters.
set -u
convert=$1
part=$2  # prints a part of an example of tests/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v tidy >/dev/null || { echo "FAIL: no tidy (scripts/install-deps.sh installs it)"; exit 1; }

mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
prog=prog/vantorel-convert
utf8() { iconv -f CP1251 -t UTF-8 | tr -d '\r'; }

# The built-in settings file with the links on.
"$part" settings.txt "the file of the built-in settings" output | sed 's/^check2=false/check2=true/' >links.ini

cat >story.txt <<'TEXT'
Глава первая

Утро выдалось ясным. Над рекой стоял туман, а паромщик "Ласточки" уже отвязал лодку...

— Успеем до дождя, — сказал он. — Правда, AT&T; тут ни при чём, и a < b.

* * *

Подробности - на https://example.org/river?a=1&b=2 и по адресу boat@example.org.

Глава 2. Вечер

Последний абзац.
TEXT

$prog html --settings links.ini --typography --escape story.txt -o story.htm || fail "html: exit $?"
tidy -e -q -raw story.htm >/dev/null 2>story.tidy
[ ! -s story.tidy ] || fail "tidy on the page: $(cat story.tidy)"
page=$(utf8 <story.htm)
expect() {  # expect WHAT LINE: the page holds the whole line
  grep -qxF -- "$2" <<<"$page" || fail "$1: no line $2 in $(grep -A20 '<body' <<<"$page")"
}
expect title '<TITLE>Глава первая</TITLE>'
expect heading '<h2>Глава первая</h2>'
expect typography '<p>Утро выдалось ясным. Над рекой стоял туман, а паромщик «Ласточки» уже отвязал лодку… </p>'
expect escaping '<p>— Успеем до дождя, — сказал он. — Правда, AT&amp;T; тут ни при чём, и a &lt; b. </p>'
expect 'scene break' '<p style="text-align:center">* * *</p>'
expect links '<p>Подробности — на <a href="https://example.org/river?a=1&amp;b=2">https://example.org/river?a=1&amp;b=2</a> и по адресу <a href="mailto:boat@example.org">boat@example.org</a>. </p>'
expect 'second heading' '<h2>Глава 2. Вечер</h2>'

# Back to text: the characters as they were written, typography's aside; then a page again
# with the same paragraphs and headings.
$prog text --charset windows-1251 story.htm -o back.txt || fail "text: exit $?"
back=$(utf8 <back.txt)
grep -qF 'AT&T; тут ни при чём, и a < b.' <<<"$back" || fail "text: the characters: $back"
$prog html --settings links.ini --typography --escape back.txt -o again.htm || fail "html again: exit $?"
# The paragraphs and headings that hold text (a text ending with empty lines ends the page
# with an empty paragraph).
blocks() { utf8 <"$1" | sed -n 's/^<\(p\|h2\)[^>]*>\(..*\)<\/\(p\|h2\)>.*$/\1: \2/p' | sed 's/ *$//'; }
blocks story.htm >first.blocks
blocks again.htm >second.blocks
[ "$(wc -l <first.blocks)" -ge 7 ] || fail "the page's blocks: $(cat first.blocks)"
cmp -s first.blocks second.blocks || fail "text then html: $(diff first.blocks second.blocks)"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"

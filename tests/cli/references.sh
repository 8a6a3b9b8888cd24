#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Character references through vantorel-convert: html --escape keeps only those HTML5 knows,
# so that tidy finds nothing to say; text gives each as its character in UTF-8 and, in
# Windows-1251, those the code page has; a text made a page and back keeps its characters.
set -u
convert=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v tidy >/dev/null || { echo "FAIL: no tidy (scripts/install-deps.sh installs it)"; exit 1; }

# A program folder of its own: the built-in settings.
mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
prog=prog/vantorel-convert
cp1251() { iconv -f UTF-8 -t CP1251; }
bare() { tr -d ' \r\n'; }  # the characters alone: the layout is not looked at here

# An "&" before what is no reference HTML5 knows is escaped, and tidy agrees.
printf 'AT&T; &foo; &amp; &amp &hellip; &#8776; &#x41; &#; &#xZ; и в конце &copy;\r\n' |
  cp1251 >amps.txt
$prog html --escape amps.txt -o amps.htm || fail "html --escape: exit $?"
grep -qF 'AT&amp;T; &amp;foo; &amp; &amp;amp &hellip; &#8776; &#x41; &amp;#; &amp;#xZ;' amps.htm ||
  fail "html --escape: $(grep -a 'AT&' amps.htm)"
tidy -e -q -raw amps.htm >/dev/null 2>amps.tidy
[ ! -s amps.tidy ] || fail "tidy on the escaped page: $(cat amps.tidy)"

# A text through a page and back: the same characters, in UTF-8 and in Windows-1251. The
# "&amp;" of the text is a reference, which the page keeps: it comes back as "&".
text='Если a < b и b > c, то "a" & '"'c'"' — AT&T; и &amp; ещё «ёлка».'
printf '%s\r\n' "$text" | cp1251 >marks.txt
$prog html --escape marks.txt -o marks.htm || fail "html --escape marks: exit $?"
tidy -e -q -raw marks.htm >/dev/null 2>marks.tidy
[ ! -s marks.tidy ] || fail "tidy on the page of marks: $(cat marks.tidy)"
expected=$(printf '%s' 'Если a < b и b > c, то "a" & '"'c'"' — AT&T; и & ещё «ёлка».' | bare)
$prog text --charset utf-8 marks.htm -o back.utf8 || fail "text --charset utf-8: exit $?"
[ "$(bare <back.utf8)" = "$expected" ] || fail "back in UTF-8: $(cat back.utf8)"
$prog text --charset windows-1251 marks.htm -o back.cp1251 || fail "text: exit $?"
[ "$(iconv -f CP1251 -t UTF-8 back.cp1251 | bare)" = "$expected" ] ||
  fail "back in Windows-1251: $(iconv -f CP1251 -t UTF-8 back.cp1251)"

# References of characters Windows-1251 lacks: the characters in UTF-8, kept in Windows-1251;
# the same when the page is long enough to be shared among threads.
line='<p>&alpha; &#8776; &#x2248; &hellip; &mdash; &amp;#945; &lt;b&gt; &#x1F600; &nGt;</p>'
printf 'x<html><body>%s</body></html>\r\n' "$line" >refs.htm
utf8='α ≈ ≈ … — &amp;#945; <b> 😀 ≫⃒'
cp1251_text='&alpha; &#8776; &#x2248; … — &amp;#945; <b> &#x1F600; &nGt;'
$prog text --charset utf-8 refs.htm >refs.utf8 || fail "text --charset utf-8 refs: exit $?"
[ "$(bare <refs.utf8)" = "$(printf '%s' "$utf8" | bare)" ] || fail "refs in UTF-8: $(cat refs.utf8)"
$prog text --charset windows-1251 refs.htm >refs.cp1251 || fail "text refs: exit $?"
[ "$(bare <refs.cp1251)" = "$(printf '%s' "$cp1251_text" | cp1251 | bare)" ] ||
  fail "refs in Windows-1251: $(iconv -f CP1251 -t UTF-8 refs.cp1251)"
{
  printf 'x<html><body>\r\n'
  for _ in $(seq 1 12000); do printf '%s\r\n' "$line"; done
  printf '</body></html>\r\n'
} >long.htm
{
  printf '\r\n'
  for _ in $(seq 1 12000); do printf '%s\r\n' "$utf8"; done
  printf '\r\n'
} >long.expected
$prog text --charset utf-8 long.htm >long.utf8 || fail "text --charset utf-8 long: exit $?"
cmp -s long.utf8 long.expected || fail "long page in UTF-8: $(cmp long.utf8 long.expected)"

[ "$failures" -eq 0 ] || exit 1
echo "all passed"

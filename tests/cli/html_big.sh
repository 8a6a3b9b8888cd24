#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert html on a 200 MB text, once with CR LF and once with LF line ends: the
# whole page is written and no paragraph is lost.
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A copy of the program alone reads the settings of the user's folders: with an empty HOME,
# the built-in settings.
cp "$convert" ./vantorel-convert
mkdir home
export HOME=$work/home
unset XDG_CONFIG_HOME
convert=$work/vantorel-convert
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# About 190 KB of Windows-1251 lines: a heading, indented paragraphs, a divided word.
{
  printf '\r\n\xc3\xeb\xe0\xe2\xe0\r\n\r\n'
  for i in $(seq 1 2000); do
    printf '  \xd1\xf2\xf0\xee\xea\xe0 %d \xf2\xe5\xea\xf1\xf2\xe0 \xe8 \xe5\xf9\xb8 \xf1\xeb\xee-\r\n' "$i"
    printf '\xe2\xee \xef\xf0\xee\xe4\xee\xeb\xe6\xe5\xed\xe8\xe5 marker.\r\n'
    printf '\xe4\xeb\xe8\xed\xed\xee\xe9 \xf1\xf2\xf0\xee\xea\xe8 \xe1\xe5\xe7 \xea\xee\xed\xf6\xe0 http://x.ru/a\r\n'
  done
} >block.txt
for _ in $(seq 1 8); do cat block.txt; done >block8.txt
for _ in $(seq 1 135); do cat block8.txt; done >big.txt
rm block.txt block8.txt
size=$(stat -c %s big.txt)
[ "$size" -ge 200000000 ] || fail "text is only $size bytes"
markers=$(grep -c marker big.txt)
tr -d '\r' <big.txt >big-lf.txt

for input in big.txt big-lf.txt; do
  "$convert" html "$input" -o page.htm 2>err.txt
  rc=$?
  [ "$rc" -eq 0 ] || fail "$input: exit $rc ($(cat err.txt))"
  [ "$(tail -c 20 page.htm | od -An -c | tr -d ' \n')" = '</p></body>\r\n</html>' ] \
    || fail "$input: page does not end with its frame"
  [ "$(grep -ao 'marker\. ' page.htm | wc -l)" -eq "$markers" ] \
    || fail "$input: paragraphs lost"
  rm -f page.htm
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "200 MB checks passed"

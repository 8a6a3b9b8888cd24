#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert text on pages whose text is several megabytes: what goes to standard
# output (a file or a pipe) is byte for byte what -o writes, with CR LF and LF lines, and
# a page made by threads is made as one made whole.
set -u
convert=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# About 6 MB: runs of many lengths between tags, a tag over two lines, Windows-1251 bytes,
# and a page that ends with "</html>" and no break, as this program writes them.
{
  printf '<HTML>\r\n<HEAD><TITLE>T</TITLE></HEAD>\r\n<body bgcolor="#e0e0e0">\r\n'
  for i in $(seq 1 3000); do
    printf '<p>\xd1\xf2\xf0\xee\xea\xe0 %d marker %*s</p>\r\n<br\r\nclear=all><i>x</i>' \
      "$i" $((i % 700)) 
  done
} >"$dir/block.htm"
for _ in 1 2 3 4 5; do cat "$dir/block.htm"; done >"$dir/page.htm"
printf '</body>\r\n</html>' >>"$dir/page.htm"
tr -d '\r' <"$dir/page.htm" >"$dir/lf.htm"

for page in page.htm lf.htm; do
  "$convert" text "$dir/$page" -o "$dir/file.txt" || fail "$page -o: exit $?"
  size=$(stat -c %s "$dir/file.txt")
  [ "$size" -gt 3000000 ] || fail "$page: text is only $size bytes"
  [ "$(grep -ac marker "$dir/file.txt")" -eq 15000 ] || fail "$page: lines lost"
  [ "$(tail -c 2 "$dir/file.txt" | od -An -c | tr -d ' \n')" = '\r\n' ] \
    || fail "$page: text does not end with the line break"
  "$convert" text "$dir/$page" >"$dir/stdout.txt" || fail "$page to a file: exit $?"
  cmp -s "$dir/stdout.txt" "$dir/file.txt" || fail "$page: standard output differs from -o"
  "$convert" text - <"$dir/$page" | cat >"$dir/pipe.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "$page to a pipe: exit ${PIPESTATUS[0]}"
  cmp -s "$dir/pipe.txt" "$dir/file.txt" || fail "$page: the pipe got other bytes than -o"
done

# A page made of one piece over and over, long enough to be shared among threads and cut
# after a ">" here and there: inside the piece a ">" in the text, a lone CR, a lone LF, CR LF
# between tags and a tag over two lines. Its text is that of the piece as often, byte for byte.
unit='<p>a>b\rc\nd\xe9</p>\r\n<br\r\nx=1><i>e</i>'
{
  printf '<HTML><HEAD></HEAD><body>'
  for _ in $(seq 1 40000); do printf "$unit"; done
  printf '</body></html>'
} >"$dir/same.htm"
{
  for _ in $(seq 1 40000); do printf 'a>b\r\nc\r\nd\xe9\r\ne'; done
  printf '\r\n'
} >"$dir/same.txt"
"$convert" text --charset windows-1251 "$dir/same.htm" -o "$dir/out.txt" || fail "same.htm: exit $?"
cmp -s "$dir/out.txt" "$dir/same.txt" || fail "same.htm: not the piece's text 40000 times"

if [ -w /dev/full ]; then
  "$convert" text "$dir/page.htm" >/dev/full 2>"$dir/err"
  [ $? -eq 2 ] || fail "full standard output: not exit 2"
  [ "$(cat "$dir/err")" = "vantorel-convert: Не удалось записать стандартный вывод: нет места на диске" ] \
    || fail "full standard output: said '$(cat "$dir/err")'"
fi

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))

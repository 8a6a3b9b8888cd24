#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert batch on a 200 MB text file: converted whole, and the batch goes on.
set -euo pipefail
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$tmp"

# 200 MB of KOI8-R lines, the last one marked, then a small file after it.
line=$(printf 'Строка довольно длинного текста, похожего на прозу.' | iconv -f UTF-8 -t KOI8-R)
{ yes "$line" || true; } | head -c 209715200 >big.txt
printf '\nКонец.\n' | iconv -f UTF-8 -t KOI8-R >>big.txt
printf 'Small.\r\n' >small.txt
printf 'check1=true\r\ncheck2=true\r\ncheck4=true\r\ncheck5=true\r\n' >settings.ini

"$bin" batch --settings settings.ini big.txt small.txt >out 2>err || fail "status $?: $(cat err)"
[ -s small.htm ] || fail "the batch stopped after the large file"
size=$(stat -c %s big.htm)
[ "$size" -gt 209715200 ] || fail "page of $size bytes is shorter than the text"
end=$(printf 'Конец.' | iconv -f UTF-8 -t CP1251)
tail -c 200 big.htm | grep -qa "$end" || fail "the end of the text is lost"
echo "batch_large: ok"

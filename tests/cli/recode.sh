#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert recode: each code page into Windows-1251, bytes as given, line ends kept.
set -euo pipefail
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

text='Широкая электрификация южных губерний даст мощный толчок подъему сельского хозяйства.
Съешь же этих мягких французских булок, да выпей чаю. ABC 123'
printf '%s\r\nlast line\n' "$text" | iconv -f UTF-8 -t CP1251 >"$tmp/expected"

for pair in dos:CP866 koi:KOI8-R mac:MAC-CYRILLIC iso:ISO-8859-5 utf8:UTF-8; do
  name=${pair%%:*} page=${pair#*:}
  printf '%s\r\nlast line\n' "$text" | iconv -f UTF-8 -t "$page" >"$tmp/in.$name"
  # By name, from a file and from standard input.
  "$bin" recode --from "$name" "$tmp/in.$name" -o "$tmp/out.$name"
  cmp -s "$tmp/out.$name" "$tmp/expected" || fail "--from $name"
  "$bin" recode --from "$name" - <"$tmp/in.$name" >"$tmp/stdout.$name"
  cmp -s "$tmp/stdout.$name" "$tmp/expected" || fail "--from $name from standard input"
  # Recognised.
  "$bin" recode --from auto "$tmp/in.$name" >"$tmp/auto.$name"
  cmp -s "$tmp/auto.$name" "$tmp/expected" || fail "--from auto on $page"
done

# Every character both code pages have, "Ё" and "ё" among them; one Windows-1251 lacks as "&#N;".
while IFS='|' read -r name page text expected; do
  got=$(printf '%s' "$text" | iconv -t "$page" | "$bin" recode --from "$name" | iconv -f CP1251)
  [ "$got" = "$expected" ] || fail "--from $name: '$text' gave '$got'"
done <<'ROWS'
koi|KOI8-R|Ёлка и ёж|Ёлка и ёж
dos|CP866|Ёлка и ёж|Ёлка и ёж
mac|CP10007|Ёлка и ёж|Ёлка и ёж
iso|ISO-8859-5|Ёлка и ёж|Ёлка и ёж
dos|CP866|╔═╗ №1, 20°|&#9556;&#9552;&#9559; №1, 20°
koi|KOI8-R|2≤3 ©|2&#8804;3 ©
mac|CP10007|«Ёлка» — ёж ∞|«Ёлка» — ёж &#8734;
iso|ISO-8859-5|№ 7 § Її Ўў|№ 7 § Її Ўў
ROWS

# auto leaves Windows-1251 and plain Latin as they are.
"$bin" recode --from auto <"$tmp/expected" >"$tmp/auto.win"
cmp -s "$tmp/auto.win" "$tmp/expected" || fail "auto changed Windows-1251"
printf 'Plain Latin text.\r\n' >"$tmp/latin"
"$bin" recode --from auto "$tmp/latin" >"$tmp/auto.latin"
cmp -s "$tmp/auto.latin" "$tmp/latin" || fail "auto changed Latin"

# utf8: the byte-order mark dropped, characters outside Windows-1251 as references.
printf '\xEF\xBB\xBF\xD0\x94\xD0\xB0 \xE2\x89\x88\n' | "$bin" recode --from utf8 >"$tmp/bom"
printf '\xC4\xE0 &#8776;\n' | cmp -s - "$tmp/bom" || fail "utf8 with a byte-order mark"

# Bad usage and unreadable input: status 2, the old output kept.
echo old >"$tmp/kept"
set +e
"$bin" recode "$tmp/latin" -o "$tmp/kept" 2>/dev/null; [ $? -eq 2 ] || fail "no --from"
"$bin" recode --from ebcdic "$tmp/latin" 2>/dev/null; [ $? -eq 2 ] || fail "unknown code page"
"$bin" recode --from koi "$tmp/nothing" -o "$tmp/kept" 2>/dev/null; [ $? -eq 2 ] || fail "missing"
"$bin" recode --from koi "$tmp" -o "$tmp/kept" 2>/dev/null; [ $? -eq 2 ] || fail "directory"
set -e
[ "$(cat "$tmp/kept")" = old ] || fail "output replaced after a failure"
echo "recode: ok"

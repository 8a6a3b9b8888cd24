#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One table of code-page names for every verb: each name, in any letter case, where an
# option takes its code page, and refused where it does not; recode --to into UTF-8 from
# every code page, and into Windows-1251 without --to whatever the locale says.
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The names of each code page as --help lists them, and iconv's name for it.
while read -r iconv names; do
  listed=$("$convert" --help | grep "^  ${names%% *} " | tr -d ',' | xargs)
  [ "$listed" = "$names" ] || fail "--help lists '$listed' for $iconv, expected '$names'"
done <<'ROWS'
CP1251 windows-1251 windows1251 cp1251 1251
UTF-8 utf-8 utf8
CP866 cp866 ibm866 dos 866
KOI8-R koi8-r koi8r koi
MAC-CYRILLIC mac-cyrillic maccyrillic cp10007 mac
ISO-8859-5 iso-8859-5 iso
ROWS
utf8_names="utf-8 utf8 UTF-8 Utf8"
cp1251_names="windows-1251 windows1251 cp1251 1251 WINDOWS-1251 Windows1251 CP1251"

printf 'Ёжик в тумане\r\n\r\nЁжик ≈ ёлка.\r\n' | iconv -f UTF-8 -t CP1251//TRANSLIT >story.txt
LC_ALL=C "$convert" html story.txt -o want.1251.htm
LC_ALL=C "$convert" html --charset utf-8 story.txt -o want.utf8.htm
LC_ALL=C "$convert" text --to windows-1251 want.1251.htm -o want.1251.txt
LC_ALL=C "$convert" text --to utf-8 want.1251.htm -o want.utf8.txt
cmp -s want.1251.txt want.utf8.txt && fail "the two texts are the same bytes"

# Every name of the two written code pages, on every option that takes them.
for name in $utf8_names $cp1251_names; do
  case " $utf8_names " in *" $name "*) kind=utf8 ;; *) kind=1251 ;; esac
  LC_ALL=C "$convert" html --charset "$name" story.txt -o got.htm 2>err
  cmp -s got.htm "want.$kind.htm" || fail "html --charset $name: $(cat err)"
  rm -rf b && mkdir b && cp story.txt b/
  LC_ALL=C "$convert" batch --charset="$name" b/story.txt >/dev/null 2>err
  cmp -s b/story.htm "want.$kind.htm" || fail "batch --charset $name: $(cat err)"
  for option in --to --charset; do
    LC_ALL=C "$convert" text "$option" "$name" want.1251.htm >got.txt 2>err
    cmp -s got.txt "want.$kind.txt" || fail "text $option $name: $(cat err)"
  done
done

# The Cyrillic code pages are no page's charset: refused with status 2, nothing written.
for name in cp866 dos koi8-r KOI mac-cyrillic iso-8859-5 auto ebcdic; do
  for args in "html --charset $name story.txt -o no.htm" "batch --charset=$name story.txt" \
    "text --to $name want.1251.htm -o no.txt" "text --charset $name want.1251.htm -o no.txt" \
    "recode --from koi --to $name story.txt -o no.txt"; do
    # shellcheck disable=SC2086
    "$convert" $args >out 2>err
    rc=$?
    option=$(echo "$args" | grep -o -- '--[a-z]*[= ]'"$name" | sed 's/[= ].*//')
    [ "$rc" -eq 2 ] || fail "$args: exit $rc"
    [ "$(cat err)" = "vantorel-convert: Неверное значение параметра $option $name: нужно windows-1251 или utf-8" ] ||
      fail "$args: said '$(cat err)'"
  done
done
[ -e no.htm ] || [ -e no.txt ] || [ -e story.htm ] && fail "a refused name wrote a file"

# recode: every name of every code page as --from, into Windows-1251 without --to and with
# each name of it, and into UTF-8, every character kept, where Windows-1251 would need "&#N;".
text='Ёлка, ёж и «ёмкость» — №1; ╔═╗ ≈ 20°'
while read -r iconv names; do
  printf '%s\r\n' "$text" | iconv -f UTF-8 -t "$iconv//TRANSLIT" >"in.$iconv" 2>/dev/null
  # What that code page holds of the text, in UTF-8 and in Windows-1251 as recode writes it.
  iconv -f "$iconv" -t UTF-8 "in.$iconv" >"want.$iconv.utf8"
  for name in $names $(echo "$names" | tr a-z A-Z); do
    LC_ALL=C.UTF-8 "$convert" recode --from "$name" "in.$iconv" -o got.1251 2>err || fail "--from $name: $(cat err)"
    LC_ALL=C.UTF-8 "$convert" recode --from "$name" --to cp1251 "in.$iconv" -o got.to1251 2>err
    cmp -s got.1251 got.to1251 || fail "--from $name: --to cp1251 is not the default"
    iconv -f CP1251 -t UTF-8 got.1251 | sed 's/&#9556;/╔/; s/&#9552;/═/; s/&#9559;/╗/; s/&#8776;/≈/' |
      cmp -s - "want.$iconv.utf8" || fail "--from $name into Windows-1251: $(od -c got.1251 | head -3)"
    for to in utf-8 UTF8; do
      "$convert" recode --from="$name" --to="$to" "in.$iconv" >got.utf8 2>err
      cmp -s got.utf8 "want.$iconv.utf8" || fail "--from $name --to $to: $(cat got.utf8) $(cat err)"
    done
  done
done <<'ROWS'
CP1251 windows-1251 windows1251 cp1251 1251
UTF-8 utf-8 utf8
CP866 cp866 ibm866 dos 866
KOI8-R koi8-r koi8r koi
MAC-CYRILLIC mac-cyrillic maccyrillic cp10007 mac
ISO-8859-5 iso-8859-5 iso
ROWS
# auto into UTF-8: UTF-8 as it is, each Cyrillic code page recognised, the rest Windows-1251.
long=$(for _ in 1 2 3 4 5 6; do printf 'Съешь же ещё этих мягких французских булок, да выпей чаю. '; done)
for iconv in UTF-8 CP866 KOI8-R CP1251 ISO-8859-5; do
  printf '%s\r\n' "$long" | iconv -f UTF-8 -t "$iconv" >auto.in
  "$convert" recode --from auto --to utf-8 auto.in >auto.out
  printf '%s\r\n' "$long" | cmp -s - auto.out || fail "--from auto --to utf-8 of $iconv: $(head -c 60 auto.out)"
done
# Bytes UTF-8 input does not hold as UTF-8 are read as Windows-1251; the byte-order mark goes.
printf '\xEF\xBB\xBF\xD0\x94\xE0 \xE2\x89\x88\n' | "$convert" recode --from utf8 --to utf-8 >mixed.out
printf 'Да ≈\n' | cmp -s - mixed.out || fail "--from utf8 --to utf-8: $(od -c mixed.out | head -2)"

# Without --to recode writes Windows-1251 in a UTF-8 locale and with UTF-8 pages in the
# settings file, as scripts expect.
mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
printf 'charset=utf-8\r\n' >prog/vtrl.ini
LC_ALL=C.UTF-8 prog/vantorel-convert recode --from koi8-r in.KOI8-R >koi.out
LC_ALL=C.UTF-8 "$convert" recode --from koi8-r --to windows-1251 in.KOI8-R | cmp -s - koi.out ||
  fail "recode without --to in a UTF-8 locale is not Windows-1251"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all code-page name checks passed"

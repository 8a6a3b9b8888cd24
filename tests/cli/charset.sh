#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert and the pages' charset: --charset for html, batch and text, the settings
# file's charset line under it, UTF-8 pages read back, text's charset from --to, the settings
# or the locale.
set -u
convert=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run() {
  "$@" >stdout 2>stderr
  rc=$?
  err=$(cat stderr)
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "$2: exit $rc, expected $1 (stderr: $err)"; }
is_utf8() { iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1 && grep -q "$(printf '\xd1\x91')" "$1"; }
has() { grep -qF -- "$2" "$1" || fail "$3: lacks '$2'"; }
lacks() { ! grep -qiF -- "$2" "$1" || fail "$3: holds '$2'"; }

# The program in a folder of its own, so that the settings file it reads is ours.
mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
prog=prog/vantorel-convert

# A text in Windows-1251 with "ё", a reference of a character Windows-1251 lacks and one the
# user typed, which stays.
printf 'Ёжик и ёлка\r\n\r\nЁжик &#8776; ёлка &amp; конец.\r\n' | iconv -f UTF-8 -t CP1251 >story.txt

run $prog html story.txt -o default.htm
expect_rc 0 "html, default"
run $prog html --charset utf-8 story.txt -o utf8.htm
expect_rc 0 "html --charset utf-8"
is_utf8 utf8.htm || fail "html --charset utf-8: not UTF-8"
has utf8.htm 'Ёжик ≈ ёлка &amp; конец.' "html --charset utf-8"
has utf8.htm 'content="text/html; charset=utf-8"' "html --charset utf-8"
has utf8.htm 'CONTENT="text/html; Charset=UTF-8"' "html --charset utf-8"
lacks utf8.htm '1251' "html --charset utf-8"
# The same page, converted: back into Windows-1251 it is the default page, declarations apart.
sed -e 's/charset=utf-8/charset=windows-1251/' -e 's/Charset=UTF-8/Charset=Windows-1251/' utf8.htm |
  sed 's/≈/\&#8776;/' | iconv -f UTF-8 -t CP1251 >back.htm
cmp -s back.htm default.htm || fail "html --charset utf-8: not the default page converted"
# Streamed to standard output, the page is the same.
run $prog html --charset utf-8 story.txt
cmp -s stdout utf8.htm || fail "html --charset utf-8 to standard output differs"

# The settings file chooses UTF-8; --charset windows-1251 overrides it, for batch too.
# (A settings file of the 25 lines of the defaults and the charset line.)
{ printf 'This is ini-file for program "Vantorel v1.0"\r\n[Parameters]\r\n'
  printf 'check4=true\r\ncheck5=true\r\nfontsize=10\r\nfontname=Arial\r\nfontstyle=normal\r\n'
  printf 'textalign=left\r\nfontcolor=#0\r\nlineheight=12\r\ntextindent=15\r\nmargintop=5\r\n'
  printf 'marginbottom=5\r\nmarginleft=12\r\nbgimage=\r\nbgcolor=#e0e0e0\r\nhfontsize=16\r\n'
  printf 'hfontstyle=normal\r\nhfontname=Arial\r\nhcolor=#0\r\nhtextalign=center\r\nend;\r\n'
  printf 'charset=utf-8\r\n'; } >utf8.ini
run $prog html --settings utf8.ini story.txt
expect_rc 0 "html --settings with charset=utf-8"
cmp -s stdout utf8.htm || fail "html --settings with charset=utf-8: not the UTF-8 page"
cp utf8.ini prog/vtrl.ini
run $prog html story.txt
cmp -s stdout utf8.htm || fail "settings file charset=utf-8: not the UTF-8 page"
run $prog html --charset windows-1251 story.txt
cmp -s stdout default.htm || fail "--charset windows-1251 over the settings file"
mkdir b1 b2
cp story.txt b1/ && cp story.txt b2/
run $prog batch b1/story.txt
expect_rc 0 "batch with the settings file"
cmp -s b1/story.htm utf8.htm || fail "batch with charset=utf-8 in the settings file"
run $prog batch --charset windows-1251 -j 2 b2/story.txt
expect_rc 0 "batch --charset windows-1251"
cmp -s b2/story.htm default.htm || fail "batch --charset windows-1251"
rm prog/vtrl.ini
run $prog batch --charset UTF-8 b2/story.txt
cmp -s b2/story.htm utf8.htm || fail "batch --charset UTF-8"

# text reads a UTF-8 page as the Windows-1251 page it came from and writes the text in the
# charset asked for: Windows-1251 in the C locale, UTF-8 on request or when the settings file
# says so. The page's references become their characters.
run env LC_ALL=C $prog text default.htm -o default.txt
expect_rc 0 "text of the default page"
run env LC_ALL=C $prog text utf8.htm -o from-utf8.txt
expect_rc 0 "text of the UTF-8 page"
cmp -s from-utf8.txt default.txt || fail "text: a UTF-8 page gives another text"
run $prog text --charset utf-8 utf8.htm
is_utf8 stdout || fail "text --charset utf-8: not UTF-8"
has stdout 'Ёжик ≈ ёлка & конец.' "text --charset utf-8"
cp stdout utf8.stdout
run $prog text --charset utf-8 utf8.htm -o utf8.txt
cmp -s utf8.stdout utf8.txt || fail "text --charset utf-8 -o differs from standard output"
cp utf8.ini prog/vtrl.ini
run env LC_ALL=C $prog text default.htm
cmp -s stdout utf8.txt || fail "text with charset=utf-8 in the settings file"
run $prog text --charset windows-1251 utf8.htm
cmp -s stdout default.txt || fail "text --charset windows-1251 over the settings file"
rm prog/vtrl.ini

# Without --to the locale decides, for a pipe, a file and a terminal alike: UTF-8 in a UTF-8
# locale, Windows-1251 in any other. ru_RU's locales are made here when localedef can; one
# that is not installed is known by the codeset its name gives.
mkdir locales
made=""
for pair in UTF-8:ru_RU.UTF-8 CP1251:ru_RU.CP1251; do
  localedef -i ru_RU -f "${pair%%:*}" "locales/${pair#*:}" 2>/dev/null && made="$made ${pair#*:}"
done
echo "locales made:${made:- none, their names only}"
# with VARIABLES...: the program's locale variables, the others unset. (glibc keeps the list
# of folders it makes of LOCPATH, which LeakSanitizer would report in a sanitized build.)
echo 'leak:argz_add_sep' >lsan.supp
with() {
  env -u LC_ALL -u LC_CTYPE -u LANG LOCPATH="$PWD/locales" LSAN_OPTIONS="suppressions=$PWD/lsan.supp:print_suppressions=0" "$@"
}
while read -r want variables; do
  expected=default.txt
  [ "$want" = utf-8 ] && expected=utf8.txt
  # shellcheck disable=SC2086
  with $variables $prog text default.htm | cat >pipe.txt
  cmp -s pipe.txt "$expected" || fail "$variables: text to a pipe is not $want"
  # shellcheck disable=SC2086
  with $variables $prog text default.htm -o file.txt
  cmp -s file.txt "$expected" || fail "$variables: text -o is not $want"
  # --to and --charset stand over the locale.
  other=utf-8 otherfile=utf8.txt
  [ "$want" = utf-8 ] && other=windows-1251 otherfile=default.txt
  # shellcheck disable=SC2086
  with $variables $prog text --to $other default.htm >to.txt
  cmp -s to.txt "$otherfile" || fail "$variables: text --to $other"
done <<'ROWS'
windows-1251
windows-1251 LC_ALL=C
windows-1251 LC_ALL=POSIX
utf-8 LC_ALL=C.UTF-8
utf-8 LANG=ru_RU.UTF-8
utf-8 LC_ALL=ru_RU.utf8
windows-1251 LC_ALL=ru_RU.CP1251
windows-1251 LANG=ru_RU.CP1251
windows-1251 LC_ALL=ru_RU.KOI8-R
windows-1251 LC_ALL=C LANG=ru_RU.UTF-8
utf-8 LC_CTYPE=ru_RU.UTF-8 LANG=C
windows-1251 LC_CTYPE=ru_RU.CP1251 LANG=ru_RU.UTF-8
utf-8 LC_ALL=xx_YY.UTF-8@latin
ROWS
# A terminal too.
if script -qec true /dev/null >/dev/null 2>&1; then
  tr -d '\r' <utf8.txt >utf8.lf
  tr -d '\r' <default.txt >default.lf
  for pair in C.UTF-8:utf8.lf C:default.lf ru_RU.CP1251:default.lf ru_RU.UTF-8:utf8.lf; do
    with LC_ALL="${pair%%:*}" script -qec "$prog text default.htm" /dev/null >tty.out 2>&1
    tr -d '\r' <tty.out >tty.txt
    cmp -s tty.txt "${pair#*:}" ||
      fail "text to a terminal in ${pair%%:*}: $(head -c 80 tty.out | od -c | head -2)"
  done
else
  echo "no script(1): the terminal case is not checked"
fi
# What a UTF-8 terminal shows, grep finds in the pipe.
printf 'Глава первая\r\n\r\nТекст главы.\r\n' | iconv -f UTF-8 -t CP1251 >chapter.txt
$prog html --blank-lines chapter.txt -o chapter.htm
line=$(with LC_ALL=ru_RU.UTF-8 $prog text chapter.htm | with LC_ALL=C.UTF-8 grep Глава)
[ "$line" = "Глава первая"$'\r' ] || fail "text | grep Глава: '$line'"

# A charset other than the two is bad usage.
for cmd in "html story.txt" "batch story.txt" "text default.htm"; do
  # shellcheck disable=SC2086
  run $prog ${cmd%% *} --charset koi8-r ${cmd#* }
  expect_rc 2 "$cmd --charset koi8-r"
  [ "$err" = "vantorel-convert: Неверное значение параметра --charset koi8-r: нужно windows-1251 или utf-8" ] ||
    fail "$cmd --charset koi8-r: $err"
  # shellcheck disable=SC2086
  run $prog ${cmd%% *} ${cmd#* } --charset
  expect_rc 2 "$cmd --charset without a value"
done
[ ! -e story.htm ] || fail "a refused batch wrote a page"

# The help says so.
for cmd in html batch text; do
  run $prog --help
  grep -qF "$cmd" stdout || fail "--help"
done
run $prog html --help
has stdout "--charset" "html --help"
run $prog text --help
has stdout "локаль в UTF-8" "text --help"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all charset checks passed"

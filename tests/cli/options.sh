#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert's options, the same for every verb: --help, --version, "=" and attached
# values, "--", and the one wording of each usage error, always with status 2.
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check STATUS STDERR ARGS...: the exit status and the whole of standard error; nothing on
# standard output for an error.
check() {
  local want=$1 said=$2
  shift 2
  "$convert" "$@" </dev/null >out 2>err
  local got=$?
  [ "$got" -eq "$want" ] || fail "$*: exit $got, expected $want"
  [ "$(cat err)" = "$said" ] || fail "$*: said '$(cat err)', expected '$said'"
  if [ "$want" -ne 0 ] && [ -s out ]; then fail "$*: wrote to standard output"; fi
}

# same_output: for each row OUTPUT|WANT|ARGS of standard input, ARGS succeed, say nothing and
# write OUTPUT with the bytes of WANT.
same_output() {
  local output want args
  while IFS='|' read -r output want args; do
    rm -f "$output"
    # shellcheck disable=SC2086
    check 0 "" $args
    cmp -s "$output" "$want" || fail "$args: not the same as $want"
  done
}

printf 'Первая строка текста.\r\nВторая строка.\r\n' | iconv -f UTF-8 -t CP1251 >in.txt
"$convert" html in.txt -o page.htm || fail "no page to start from"
printf 'fontsize=20\n' >settings.ini

# Every verb and the program itself take --help: status 0, the usage first, nothing said.
for verb in html text recode batch; do
  check 0 "" $verb --help
  head -1 out | grep -q "^Использование: vantorel-convert $verb " || fail "$verb --help: $(head -1 out)"
  check 0 "" $verb -h
done
check 0 "" --help
for verb in html text recode batch; do
  grep -q "^  vantorel-convert $verb " out || fail "--help lacks $verb"
done
check 0 "" --version
[ "$(cat out)" = "vantorel-convert ${VANTOREL_VERSION:?}" ] || fail "--version printed '$(cat out)'"

# Help or a version that cannot be written is a failure, said once.
if [ -w /dev/full ]; then
  for args in --help --version "html --help" "batch -h"; do
    # shellcheck disable=SC2086
    "$convert" $args >/dev/full 2>err
    rc=$?
    [ $rc -eq 2 ] || fail "$args >/dev/full: exit $rc"
    [ "$(cat err)" = "vantorel-convert: Не удалось записать стандартный вывод: нет места на диске" ] ||
      fail "$args >/dev/full: said '$(cat err)'"
  done
fi

# The forms of an option's value give what the plain form gives.
"$convert" html --settings settings.ini in.txt -o want.htm
"$convert" html --charset utf-8 in.txt -o want.utf8
"$convert" text page.htm -o want.txt
printf '\xe4\xee' >koi.txt
"$convert" recode --from koi koi.txt -o want.koi
same_output <<'ROWS'
got.htm|want.htm|html --settings=settings.ini in.txt --output=got.htm
got.htm|want.htm|html --output got.htm --settings settings.ini in.txt
got.htm|want.htm|html -ogot.htm in.txt --settings=settings.ini
got.htm|want.htm|html in.txt --settings=settings.ini -o got.htm
got.utf8|want.utf8|html --charset=utf-8 --output=got.utf8 in.txt
got.txt|want.txt|text --output=got.txt page.htm
got.txt|want.txt|text -ogot.txt -- page.htm
got.koi|want.koi|recode --from=koi --output=got.koi koi.txt
got.koi|want.koi|recode koi.txt -o got.koi --from koi
ROWS
for jobs in -j8 "-j 8" --jobs=8 "--jobs 8"; do
  rm -f in.htm
  # shellcheck disable=SC2086
  "$convert" batch $jobs in.txt >out 2>err || fail "batch $jobs: exit $?"
  cmp -s in.htm want.htm 2>/dev/null || cmp -s in.htm page.htm || fail "batch $jobs: no page"
done

# "--" ends the options: after it a name that starts with "-" is a file, "-o" too; before it
# -o still names the output.
cp in.txt ./-o
cp in.txt ./-in.txt
cp page.htm ./-page.htm
cp koi.txt ./-koi.txt
same_output <<'ROWS'
got.htm|page.htm|html -o got.htm -- -in.txt
got.htm|page.htm|html -o got.htm -- -o
got.txt|want.txt|text -o got.txt -- -page.htm
got.koi|want.koi|recode --from koi -o got.koi -- -koi.txt
ROWS
rm -f ./-in.htm
check 0 "" batch -j 1 -- -in.txt
grep -q -- '-in.txt' out && [ -f ./-in.htm ] || fail "batch -- -in.txt: $(cat out)"

# POSIXLY_CORRECT makes no difference: options after names still count, "--" still ends the
# options, and an option after it is a name.
export POSIXLY_CORRECT=1
same_output <<'ROWS'
got.htm|want.htm|html in.txt --settings=settings.ini -o got.htm
got.htm|page.htm|html -o got.htm in.txt --charset windows-1251
got.txt|want.txt|text page.htm --output=got.txt -j 2
got.koi|want.koi|recode koi.txt -o got.koi --from koi
got.htm|page.htm|html -o got.htm -- -o
ROWS
check 2 "${m:-vantorel-convert: }Лишний входной файл -o: команда html читает один файл" html in.txt -- -o got.htm
unset POSIXLY_CORRECT

# Usage errors: one wording each, said once in the message form, status 2.
m='vantorel-convert: '
while IFS='|' read -r said args; do
  # shellcheck disable=SC2086
  check 2 "$m$said" $args
done <<'ROWS'
Не задана команда: есть batch, html, recode и text (vantorel-convert --help)|
Неизвестная команда convert: есть batch, html, recode и text|convert in.txt
Неизвестный параметр --bogus: перед командой бывают только --help и --version|--bogus html
Неизвестный параметр --bogus: у команды html такого нет|html --bogus in.txt
Неизвестный параметр --bogus: у команды text такого нет|text --bogus=1 page.htm
Неизвестный параметр -x: у команды recode такого нет|recode --from koi -x koi.txt
Неизвестный параметр -x: у команды batch такого нет|batch -xj2 in.txt
Неизвестный параметр -x: у команды html такого нет|html --settings=settings.ini -x in.txt
Не удалось прочитать файл -x: файл не найден|html -ox.htm -- -x
Неизвестный параметр --out: у команды html такого нет|html --out=got.htm in.txt
Неизвестный параметр --set: у команды batch такого нет|batch --set settings.ini in.txt
Неизвестный параметр -j: у команды recode такого нет|recode --from koi -j2 koi.txt
Лишнее значение параметра --help=1: у --help значения не бывает|recode --help=1
Неизвестный параметр --he: у команды text такого нет|text --he=1
Лишнее значение параметра --version=2: у --version значения не бывает|--version=2
Лишнее значение параметра --escape=1: у --escape значения не бывает|batch --escape=1 in.txt
Неизвестный параметр --typography: у команды text такого нет|text --typography page.htm
Не задано значение параметра -o: нужно ФАЙЛ|html in.txt -o
Не задано значение параметра --output: нужно ФАЙЛ|html in.txt --output
Не задано значение параметра --output: нужно ФАЙЛ|text page.htm --output=
Не задано значение параметра --settings: нужно ФАЙЛ|html --settings
Не задано значение параметра --from: нужно КОДИРОВКА|recode koi.txt --from
Не задано значение параметра -o: нужно ФАЙЛ|recode --from koi koi.txt -o
Не задано значение параметра -j: нужно N|batch in.txt -j
Не задано значение параметра --settings: нужно ФАЙЛ|batch in.txt --settings=
Лишний входной файл page.htm: команда html читает один файл|html in.txt page.htm
Лишний входной файл in.txt: команда text читает один файл|text page.htm in.txt -o got.txt
Лишний входной файл -o: команда html читает один файл|html in.txt -- -o
Лишний входной файл b: команда recode читает один файл|recode --from koi koi.txt b c
Не задан параметр --from: без него команда recode не работает|recode koi.txt
Неверное значение параметра --from ebcdic: нужно windows-1251, utf-8, cp866, koi8-r, mac-cyrillic, iso-8859-5 или auto|recode --from=ebcdic koi.txt
Неверное значение параметра -j 0: нужно число от 1 до 256|batch -j0 in.txt
Неверное значение параметра --jobs 257: нужно число от 1 до 256|batch --jobs=257 in.txt
Неверное значение параметра -j x: нужно число от 1 до 256|batch -j x in.txt
Не заданы файлы: команде batch нужен хотя бы один|batch -j 2
Неверное значение параметра --charset koi8-r: нужно windows-1251 или utf-8|text --charset=koi8-r page.htm
Не задано значение параметра --charset: нужно КОДИРОВКА|batch in.txt --charset
ROWS
# A usage error writes no output file.
rm -f got.htm
check 2 "${m}Лишний входной файл b: команда html читает один файл" html -o got.htm in.txt b
[ -e got.htm ] && fail "a usage error wrote the output"

# A name or a word holding a control character or bytes that are not UTF-8 is shown as the
# shell would read it back, so that the message stays one line and sends nothing to the
# terminal; any other name, Cyrillic too, as it is.
while IFS='|' read -r name shown output; do
  name=$(printf "$name")
  check 2 "${m}Не удалось прочитать файл $shown: файл не найден" html "$name"
  check 2 "${m}Лишний входной файл $shown: команда text читает один файл" text page.htm "$name"
  check 2 "${m}Неверное значение параметра --from $shown: нужно windows-1251, utf-8, cp866, koi8-r, mac-cyrillic, iso-8859-5 или auto" recode --from "$name" in.txt
  check 2 "${m}Неверное значение параметра --to $shown: нужно windows-1251 или utf-8" text --to "$name" page.htm
  check 2 "${m}Не удалось записать файл $output: файл не найден" html -o "$name/x.htm" in.txt
done <<'ROWS'
a\nb|'a'$'\n''b'|'a'$'\n''b/x.htm'
\033[31mred|$'\033''[31mred'|$'\033''[31mred/x.htm'
tab\there|'tab'$'\t''here'|'tab'$'\t''here/x.htm'
it's\r|'it'\''s'$'\r'|'it'\''s'$'\r''/x.htm'
\377\376.txt|$'\377\376''.txt'|$'\377\376''.txt/x.htm'
c1\302\233x|'c1'$'\302\233''x'|'c1'$'\302\233''x/x.htm'
Ёлка ёж.txt|Ёлка ёж.txt|Ёлка ёж.txt/x.htm
it's.txt|it's.txt|it's.txt/x.htm
ROWS

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all option checks passed"

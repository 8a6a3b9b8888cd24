#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert html and text on as many threads as -j/--jobs says, as batch takes it:
# every count, one meaning no thread, gives the bytes the program gives on its own, and so
# does a program that may run on one CPU only; a count out of 1 to 256 is refused in batch's
# words.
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

# About 3 MB of Windows-1251 text, long enough to be cut into chunks for the threads:
# headings, indented paragraphs, divided words, addresses and a stray CR.
{
  printf '\r\n\xc3\xeb\xe0\xe2\xe0\r\n\r\n'
  for i in $(seq 1 4000); do
    printf '  \xd1\xf2\xf0\xee\xea\xe0 %d \xf2\xe5\xea\xf1\xf2\xe0 \xe8 \xe5\xf9\xb8 \xf1\xeb\xee-\r\n' "$i"
    printf '\xe2\xee \xef\xf0\xee\xe4\xee\xeb\xe6\xe5\xed\xe8\xe5 & <b> http://x.ru/a\r'
    printf '\xe4\xeb\xe8\xed\xed\xee\xe9 \xf1\xf2\xf0\xee\xea\xe8 \xe1\xe5\xe7 \xea\xee\xed\xf6\xe0.\r\n'
    [ $((i % 97)) -eq 0 ] && printf '\r\n          \xc3\xeb\xe0\xe2\xe0 %d\r\n\r\n' "$i"
  done
} >part.txt
for _ in $(seq 1 12); do cat part.txt; done >in.txt
rm part.txt
[ "$(stat -c %s in.txt)" -ge 3000000 ] || fail "the text is only $(stat -c %s in.txt) bytes"

"$convert" html in.txt -o page.htm || fail "html: exit $?"
"$convert" text --charset windows-1251 page.htm -o text.txt || fail "text: exit $?"
[ -s page.htm ] && [ -s text.txt ] || fail "nothing to compare with"

# Every way of giving the count, and counts from one to more than the machine has.
for jobs in -j1 "-j 2" --jobs=3 "--jobs 8" "-j 64" "-j 256"; do
  # shellcheck disable=SC2086
  "$convert" html $jobs in.txt -o got.htm 2>err || fail "html $jobs: exit $?, $(cat err)"
  cmp -s got.htm page.htm || fail "html $jobs: not the page"
  # shellcheck disable=SC2086
  "$convert" text $jobs --charset windows-1251 page.htm -o got.txt 2>err ||
    fail "text $jobs: exit $?, $(cat err)"
  cmp -s got.txt text.txt || fail "text $jobs: not the text"
  [ -s err ] && fail "$jobs: said $(cat err)"
done

# On one CPU, as taskset pins it, with and without -j.
if command -v taskset >/dev/null; then
  for jobs in "" "-j 4"; do
    # shellcheck disable=SC2086
    taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')" "$convert" html $jobs in.txt >got.htm ||
      fail "one CPU, html $jobs: exit $?"
    cmp -s got.htm page.htm || fail "one CPU, html $jobs: not the page"
  done
fi

# --help names the option on both verbs.
for verb in html text; do
  "$convert" $verb --help >out || fail "$verb --help: exit $?"
  grep -q -- '^ *-j, --jobs=N ' out || fail "$verb --help lacks -j, --jobs=N: $(grep -- jobs out)"
done

# A count out of bounds or not a number: batch's words, status 2, nothing written.
m='vantorel-convert: '
while IFS='|' read -r said args; do
  rm -f got.htm got.txt
  # shellcheck disable=SC2086
  "$convert" $args </dev/null >out 2>err
  rc=$?
  [ $rc -eq 2 ] || fail "$args: exit $rc"
  [ "$(cat err)" = "$m$said" ] || fail "$args: said '$(cat err)', expected '$m$said'"
  [ -s out ] && fail "$args: wrote to standard output"
  [ -e got.htm ] || [ -e got.txt ] && fail "$args: wrote the output"
done <<'ROWS'
Неверное значение параметра -j 0: нужно число от 1 до 256|html -j0 in.txt -o got.htm
Неверное значение параметра --jobs 257: нужно число от 1 до 256|html --jobs=257 in.txt -o got.htm
Неверное значение параметра -j x: нужно число от 1 до 256|text -j x page.htm -o got.txt
Неверное значение параметра -j -1: нужно число от 1 до 256|text -j -1 page.htm -o got.txt
Неверное значение параметра -j 2a: нужно число от 1 до 256|html -j 2a in.txt -o got.htm
Не задано значение параметра -j: нужно N|text page.htm -j
Неверное значение параметра --jobs 0: нужно число от 1 до 256|batch --jobs 0 in.txt
ROWS

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all jobs checks passed"

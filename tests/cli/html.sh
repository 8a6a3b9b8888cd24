#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert html: pages, exit codes, messages, atomic output, settings files.
set -u
convert=$1
part=$2  # prints a part of an example of tests/examples
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the converter; sets rc, out (file of standard output) and err (text of standard error).
run() {
  "$@" >stdout 2>stderr
  rc=$?
  err=$(cat stderr)
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "$2: exit $rc, expected $1 (stderr: $err)"; }
expect_err() { grep -qF -- "$1" stderr || fail "$2: stderr lacks '$1' (got: $err)"; }

# The worked example of tests/examples: its text in every kind of line end, and its page with
# the built-in settings.
example() { "$part" text_to_html.txt "the worked example page" "$1"; }
example input >text.crlf && example output >page.expected || { echo "FAIL: no example"; exit 1; }
tr -d '\r' <text.crlf | head -c -1 >text.lf  # LF lines, the last one without its break
tr -d '\n' <text.crlf >text.cr

# The program is copied into a folder of its own, with the help documents that make it keep
# its settings there, so the settings file it would use is ours.
mkdir prog
cp "$convert" prog/vantorel-convert
for doc in about.rtf helpfor.rtf abouthtml.rtf; do : >"prog/$doc"; done
prog=prog/vantorel-convert

# Standard input to standard output, and files with any kind of line end, give the same page.
run $prog html <text.crlf
expect_rc 0 "stdin"
cmp -s stdout page.expected || fail "stdin: page differs"
for f in text.crlf text.lf text.cr; do
  run $prog html "$f"
  expect_rc 0 "$f"
  cmp -s stdout page.expected || fail "$f: page differs"
done
run $prog html - <text.lf
cmp -s stdout page.expected || fail "'-' as input: page differs"
# CR CR LF, lone CR and lone LF mixed in one text give the page of the text with every line
# ended by CR LF (CR CR LF being two line ends), to standard output and to a file, with and
# without links; repeated past a megabyte, the text crosses the buffers the page goes through.
{ cat text.lf; printf '\nsee http://a.ru/x here\nmail mailto:me@a.ru'; } |
  awk -v ORS= '{ e = NR % 4; m = e == 0 ? "\r\n" : e == 1 ? "\r" : e == 2 ? "\n" : "\r\r\n"
    print $0 m >"text.mixed"; print $0 (e == 3 ? "\r\n\r\n" : "\r\n") >"text.joined" }'
! cmp -s text.mixed text.joined || fail "mixed line ends: the two texts are the same"
for _ in $(seq 1 300); do cat text.mixed; done >big.mixed
for _ in $(seq 1 300); do cat text.joined; done >big.joined
printf 'check2=true\r\ncheck4=true\r\n' >mixed.ini
for f in text big; do
  for settings in "" "--settings mixed.ini"; do
    # shellcheck disable=SC2086
    $prog html $settings $f.joined >joined.htm 2>/dev/null
    # shellcheck disable=SC2086
    run $prog html $settings $f.mixed
    expect_rc 0 "$f.mixed $settings"
    cmp -s stdout joined.htm || fail "$f.mixed $settings: page differs from the CR LF text's"
    # shellcheck disable=SC2086
    run $prog html $settings $f.mixed -o mixed.htm
    cmp -s mixed.htm joined.htm || fail "$f.mixed $settings -o: page differs from the CR LF text's"
  done
done
grep -qaF '<a href="http://a.ru/x">' joined.htm || fail "mixed line ends: no link made"
cat text.lf | $prog html >stdout 2>stderr
cmp -s stdout page.expected || fail "pipe: page differs"
# A named pipe is read as it comes, not opened twice.
mkfifo pipe
cat text.lf >pipe &
run $prog html pipe
expect_rc 0 "named pipe"
cmp -s stdout page.expected || fail "named pipe: page differs"
wait
# Standard input already read in part: the rest is the text.
printf 'skip' | cat - text.crlf >skip.txt
{ dd bs=1 count=4 of=/dev/null 2>/dev/null; $prog html; } <skip.txt >stdout 2>stderr
cmp -s stdout page.expected || fail "standard input at an offset: page differs"
[ ! -e prog/vtrl.ini ] || fail "a settings file was written"

# -o writes the file, replacing an older one; nothing goes to standard output.
echo old >out.htm
run $prog html text.crlf -o out.htm
expect_rc 0 "-o"
cmp -s out.htm page.expected || fail "-o: page differs"
[ ! -s stdout ] || fail "-o: standard output not empty"
[ -z "$(ls -A | grep '^\.out\.htm')" ] || fail "-o: temporary file left behind"

# A text the conversion refuses: exit 1, the message, no output file, an old one untouched.
: >empty.txt
for input in empty.txt -; do
  rm -f refused.htm
  run $prog html -o refused.htm "$input" </dev/null
  expect_rc 1 "empty $input"
  expect_err "Этот текст не годится для перевода в HTML" "empty $input"
  [ ! -e refused.htm ] || fail "empty $input: output file written"
done
echo keep >kept.htm
run $prog html empty.txt -o kept.htm
[ "$(cat kept.htm)" = keep ] || fail "refused text replaced an existing output file"
run $prog html empty.txt
[ ! -s stdout ] || fail "refused text wrote to standard output"

# Files that cannot be read or written: exit 2 with the reason, no output file.
run $prog html missing.txt -o never.htm
expect_rc 2 "missing input"
expect_err "vantorel-convert: Не удалось прочитать файл missing.txt: файл не найден" "missing input"
mkdir folder
run $prog html folder -o never.htm
expect_rc 2 "input is a folder"
expect_err "vantorel-convert: Не удалось прочитать файл folder: это папка" "input is a folder"
[ ! -e never.htm ] || fail "output written for an unreadable input"
if [ "$(id -u)" != 0 ]; then
  cp text.crlf locked.txt && chmod 000 locked.txt
  run $prog html locked.txt
  expect_rc 2 "unreadable input"
  expect_err "vantorel-convert: Не удалось прочитать файл locked.txt: нет прав на чтение" "unreadable input"
fi
run $prog html text.crlf -o no/such/folder/out.htm
expect_rc 2 "output folder missing"
expect_err "vantorel-convert: Не удалось записать файл no/such/folder/out.htm: файл не найден" "output folder missing"
run $prog html text.crlf -o folder
expect_rc 2 "output is a folder"
[ -d folder ] || fail "output folder replaced"

# Settings: a named file that cannot be read is an error; any bytes in a file are read.
run $prog html --settings nothing.ini text.crlf
expect_rc 2 "missing settings"
expect_err "vantorel-convert: Не удалось прочитать файл nothing.ini: файл не найден" "missing settings"
run $prog html --settings folder text.crlf
expect_rc 2 "settings is a folder"
expect_err "vantorel-convert: Не удалось прочитать файл folder: это папка" "settings is a folder"
run $prog batch --settings nothing.ini text.crlf
expect_rc 2 "batch, missing settings"
expect_err "vantorel-convert: Не удалось прочитать файл nothing.ini: файл не найден" \
  "batch, missing settings"
# Nor is a FIFO, a device or a link to one, each refused at once without waiting for a writer
# or reading on: the html and the batch conversion alike. timeout keeps a wait from hanging.
mkfifo settings.fifo
ln -s /dev/zero zero.ini
ln -s settings.fifo fifo.ini
for settings in settings.fifo fifo.ini zero.ini /dev/zero; do
  for verb in html batch; do
    run timeout 10 $prog $verb --settings "$settings" text.crlf
    expect_rc 2 "$verb --settings $settings"
    expect_err "vantorel-convert: Не удалось прочитать файл $settings: это не обычный файл" \
      "$verb --settings $settings"
    [ "$(wc -l <stderr)" -eq 1 ] || fail "$verb --settings $settings: more than one message ($err)"
  done
done
[ ! -e text.htm ] || fail "--settings that cannot be read: the batch wrote a page"
[ -p settings.fifo ] || fail "the settings FIFO was replaced"
head -c 3000 /dev/urandom | tr -d 'a-z' >junk.ini
run $prog html --settings junk.ini text.crlf -o junk.htm
expect_rc 0 "junk settings"
grep -qa "^p {font-size:pt;" junk.htm || fail "junk settings: values not empty"
printf 'check2=true\r\npre=false\r\ncheck4=true\r\ncheck5=true\r\nfontsize=12\r\nbgcolor=#ffffff\r\n' >links.ini
cp links.ini links.ini.orig
printf 'see http://a.ru/x here\nmail mailto:me@a.ru\n' >links.txt
run $prog html --settings links.ini links.txt
expect_rc 0 "links"
grep -qaF '<p>see <a href="http://a.ru/x">http://a.ru/x</a> here mail <a href="mailto:me@a.ru">mailto:me@a.ru</a> </p></body>' stdout \
  || fail "links: addresses not linked"
grep -qaF 'p {font-size:12pt;' stdout || fail "links: settings file not used"
grep -qaF '<body bgcolor="#ffffff">' stdout || fail "links: settings file not used"
cmp -s links.ini links.ini.orig || fail "settings file changed"

# Without --settings the program's own settings file is used, or the defaults without one.
printf 'pre=true\r\nfontsize=9\r\n' >prog/vtrl.ini
run $prog html text.crlf
grep -qaF '<pre>' stdout || fail "program settings file not used"
grep -qaF 'pre {font-size:9pt;' stdout || fail "program settings file not used"
rm prog/vtrl.ini
# The program's own settings file as a FIFO or a link to /dev/zero reads as an empty file does,
# as in the desktop program: every value empty.
for kind in fifo zero; do
  if [ $kind = fifo ]; then mkfifo prog/vtrl.ini; else ln -s /dev/zero prog/vtrl.ini; fi
  run timeout 10 $prog html text.crlf
  expect_rc 0 "program settings file $kind"
  grep -qa "^p {font-size:pt;" stdout || fail "program settings file $kind: values not empty"
  rm prog/vtrl.ini
done

# Bytes pass unchanged: zero bytes, lone CR inside a line, Windows-1251 letters.
printf 'a\0b\xe0\xff\r\nc\r\n' >bytes.txt
run $prog html bytes.txt
grep -qaF "$(printf 'b\xe0\xff c </p>')" stdout || fail "bytes: letters changed"
[ "$(tr -cd '\0' <stdout | wc -c)" -eq 1 ] || fail "bytes: zero byte lost"

# Binary junk is a text like any other: a whole page comes out.
head -c 1000000 /dev/urandom >junk.bin
run $prog html junk.bin -o junk.htm
expect_rc 0 "junk"
[ "$(tail -c 9 junk.htm | od -An -c | tr -d ' \n')" = '\r\n</html>' ] || fail "junk: page not whole"

# Usage.
run $prog html --help
expect_rc 0 "--help"
grep -qF "Использование: vantorel-convert html [ПАРАМЕТР]... [ВХОД|-]" stdout || fail "--help: no usage"
for args in "--bogus" "a.txt b.txt" "-o" "--settings" "text.crlf -o"; do
  # shellcheck disable=SC2086
  run $prog html $args
  expect_rc 2 "usage: $args"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all html command checks passed"

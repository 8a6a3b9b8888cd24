#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert batch: pages written beside the text files, the batch going on past files
# it cannot convert, one line per file, a summary and the exit status.
set -euo pipefail
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$tmp"
mkdir texts
printf 'Title\r\n\r\nFirst line\r\ngoes on.\r\n' >texts/one.txt
printf 'Hello.\nWorld\n' >texts/two.txt
printf 'No dot in the name.\n' >texts/README
printf 'a\0b\r\nc\r\n' >texts/nul.txt
: >texts/empty.txt
echo 'a page the user already has' >texts/empty.htm
mkdir texts/folder.txt
mkdir texts/blocked.htm
printf 'Its page name is a folder.\n' >texts/blocked.txt

# Everything fine: status 0, one line per file and a summary.
"$bin" batch -j 3 texts/one.txt texts/two.txt texts/README >out 2>err || fail "status $?"
for page in one two README; do [ -s "texts/$page.htm" ] || fail "no page for $page"; done
grep -q 'README -> texts/README.htm' out || fail "line for README: $(cat out)"
[ "$(grep -c -- ' -> ' out)" -eq 3 ] || fail "three lines expected: $(cat out)"
tail -n 1 out | grep -q '3, .*0, .*0$' || fail "summary: $(tail -n 1 out)"

# The same pages whatever the number of workers.
for page in one two README; do cp "texts/$page.htm" "texts/$page.first"; done
"$bin" batch -j 1 texts/one.txt texts/two.txt texts/README >/dev/null
for page in one two README; do cmp -s "texts/$page.htm" "texts/$page.first" || fail "-j 1 differs"; done

# A page holds the text's letters: NUL bytes kept.
"$bin" batch texts/nul.txt >/dev/null || fail "nul.txt"
grep -qaP 'a\x00b' texts/nul.htm || fail "NUL byte lost"

# A refused text: status 1, the old page kept.
set +e
"$bin" batch texts/one.txt texts/empty.txt >out 2>err; rc=$?
set -e
[ $rc -eq 1 ] || fail "refused: status $rc"
[ "$(cat texts/empty.htm)" = 'a page the user already has' ] || fail "empty.htm replaced"
grep -q 'empty.txt: Этот текст не годится для перевода в HTML' err || fail "refusal line"

# Missing files, folders and pages that cannot be written: status 2, the rest still done.
rm -f texts/one.htm
set +e
"$bin" batch texts/missing.txt texts/folder.txt texts/blocked.txt texts/one.txt >out 2>err; rc=$?
set -e
[ $rc -eq 2 ] || fail "failures: status $rc"
[ -s texts/one.htm ] || fail "batch stopped before one.txt"
[ -d texts/blocked.htm ] || fail "blocked.htm replaced"
grep -qx 'vantorel-convert: Не удалось прочитать файл texts/missing.txt: файл не найден' err || fail "missing line: $(cat err)"
grep -qx 'vantorel-convert: Не удалось записать файл texts/blocked.htm: это папка' err || fail "write line: $(cat err)"
grep -qx 'vantorel-convert: Не удалось прочитать файл texts/folder.txt: это папка' err || fail "folder line: $(cat err)"
tail -n 1 out | grep -q '1, .*0, .*3$' || fail "summary: $(tail -n 1 out)"

# A folder that cannot be written (not for root, whom permissions do not stop).
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && printf 'x.\r\n' >locked/x.txt && chmod a-w locked
  set +e; "$bin" batch locked/x.txt >/dev/null 2>err; rc=$?; set -e
  [ $rc -eq 2 ] || fail "locked folder: status $rc"
  grep -q 'Не удалось записать файл locked/x.htm' err || fail "locked line"
fi

# Pages the batch must not write: one of its own inputs (x.txt's page is x.htm, given too;
# page.htm's page is itself), one page for two inputs (x.txt and x.text, even far apart in a
# long list), and a page without a write bit, which even root does not replace. Each is
# reported, nothing is replaced, the rest is written, and the status is 2.
mkdir guard
printf 'Text.\r\n' >guard/x.txt
printf '<html><body>old page</body></html>' >guard/x.htm
printf '<html><body>a page</body></html>' >guard/page.htm
printf 'Other.\r\n' >guard/y.txt
printf 'Third.\r\n' >guard/y.text
printf 'kept' >guard/y.htm
printf 'Locked.\r\n' >guard/ro.txt
printf 'read-only page' >guard/ro.htm && chmod a-w guard/ro.htm
printf 'Fine.\r\n' >guard/ok.txt
list=(guard/x.txt guard/x.htm guard/page.htm guard/y.txt)
for ((i = 0; i < 300; i++)); do printf 'Text %d.\r\n' "$i" >"guard/t$i.txt"; list+=("guard/t$i.txt"); done
list+=(guard/y.text guard/ro.txt guard/ok.txt)
set +e; "$bin" batch -j 4 "${list[@]}" >out 2>err; rc=$?; set -e
[ $rc -eq 2 ] || fail "guards: status $rc"
[ "$(cat guard/x.htm)" = '<html><body>old page</body></html>' ] || fail "an input was replaced"
[ "$(cat guard/page.htm)" = '<html><body>a page</body></html>' ] || fail "page.htm replaced"
[ "$(cat guard/y.htm)" = 'kept' ] || fail "a page of two inputs was written"
[ "$(cat guard/ro.htm)" = 'read-only page' ] || fail "a read-only page was replaced"
grep -q 'Fine.' guard/ok.htm || fail "the rest of the batch was not written"
grep -q 'Text 299.' guard/t299.htm || fail "the long list was not written"
is_input='vantorel-convert: Не удалось записать файл guard/x.htm: это один из входных файлов'
[ "$(grep -cxF "$is_input" err)" -eq 2 ] || fail "input lines: $(cat err)"
grep -qxF 'vantorel-convert: Не удалось записать файл guard/page.htm: это один из входных файлов' err ||
  fail "self line: $(cat err)"
shared='vantorel-convert: Не удалось записать файл guard/y.htm: в этот файл пишется и страница другого файла'
[ "$(grep -cxF "$shared" err)" -eq 2 ] || fail "shared lines: $(cat err)"
grep -qxF 'vantorel-convert: Не удалось записать файл guard/ro.htm: нет прав на запись' err ||
  fail "read-only line: $(cat err)"
tail -n 1 out | grep -q '301, .*0, .*6$' || fail "guards: $(tail -n 1 out)"
[ -z "$(find guard -name '.*')" ] || fail "temporary files left behind"

# A report that cannot be written is a failure, not success.
if [ -w /dev/full ]; then
  set +e; "$bin" batch guard/ok.txt >/dev/full 2>err; rc=$?; set -e
  [ $rc -eq 2 ] || fail "report to /dev/full: status $rc"
  grep -qxF 'vantorel-convert: Не удалось записать стандартный вывод: нет места на диске' err ||
    fail "report to /dev/full: $(cat err)"
fi

# Page names: the longest a file system allows (a 253-byte text name gives a 255-byte page
# name), one through a link, and ones that are a FIFO or a device, which the batch never
# writes into: it says it cannot write them and leaves them as they are, without blocking.
mkdir names
stem=$(printf 'ж%.0s' $(seq 1 125))a
printf 'Long name.\r\n' >"names/$stem.t"
[ "$(printf '%s' "$stem.htm" | wc -c)" -eq 255 ] || fail "the page name is not 255 bytes"
printf 'Linked.\r\n' >names/linked.txt
printf 'old' >names/real.htm
ln -s real.htm names/linked.htm
printf 'Piped.\r\n' >names/piped.txt
mkfifo names/piped.htm
printf 'Device.\r\n' >names/device.txt
mknod names/device.htm c 1 3 2>/dev/null || true  # where the program may make one
set +e
timeout 20 "$bin" batch "names/$stem.t" names/linked.txt names/piped.txt names/device.txt >out 2>err
rc=$?
set -e
[ $rc -eq 2 ] || fail "names: status $rc"
grep -qa 'Long name.' "names/$stem.htm" || fail "255-byte page name not written"
[ -L names/linked.htm ] || fail "the page's link was replaced"
grep -q 'Linked.' names/real.htm || fail "the page did not go to the link's end"
[ -p names/piped.htm ] || fail "the FIFO page was replaced"
grep -q 'Не удалось записать файл names/piped.htm' err || fail "FIFO line: $(cat err)"
if [ -c names/device.htm ]; then
  grep -q 'Не удалось записать файл names/device.htm' err || fail "device line: $(cat err)"
fi
[ -z "$(find names -name '.*')" ] || fail "names: temporary files left behind"

# Automatic re-encoding when the settings ask for it; UTF-8 always read as such.
printf 'Съешь же этих мягких французских булок, да выпей чаю.\r\nШирокая электрификация южных губерний.\r\n' >utf8
iconv -f UTF-8 -t KOI8-R utf8 >texts/koi.txt
iconv -f UTF-8 -t CP1251 utf8 >win
printf 'check1=true\r\ncheck4=true\r\ncheck5=true\r\n' >recode.ini
printf 'check1=false\r\ncheck4=true\r\ncheck5=true\r\n' >plain.ini
cp utf8 texts/utf.txt
"$bin" batch --settings recode.ini texts/koi.txt texts/utf.txt >/dev/null
word=$(printf 'французских' | iconv -f UTF-8 -t CP1251)
grep -qa "$word" texts/koi.htm || fail "KOI8-R text not re-encoded"
grep -qa "$word" texts/utf.htm || fail "UTF-8 text not read as UTF-8"
"$bin" batch --settings plain.ini texts/koi.txt texts/utf.txt >/dev/null
grep -qa "$word" texts/koi.htm && fail "KOI8-R re-encoded with check1 off"
grep -qa "$word" texts/utf.htm || fail "UTF-8 not read as UTF-8 with check1 off"

# html makes the same page as the batch, with the same reading rules.
for settings in recode.ini plain.ini; do
  "$bin" batch --settings "$settings" texts/koi.txt texts/utf.txt texts/one.txt >/dev/null
  for name in koi utf one; do
    "$bin" html --settings "$settings" "texts/$name.txt" -o "html.$name"
    cmp -s "html.$name" "texts/$name.htm" || fail "html and batch differ for $name ($settings)"
  done
done

# Many files in three folders, given in turn, over old pages and new names, with files that
# cannot be read among them: the pages are those one worker makes, each old page replaced,
# and the report lists the files in the order given.
mkdir -p many/a many/b many/c
list=() expected=()
for i in $(seq 1 150); do
  for folder in a b c; do
    name="many/$folder/t$i.txt"
    list+=("$name")
    if [ $((i % 50)) -eq 0 ]; then
      expected+=("missing $name")
      continue
    fi
    printf 'Text %s %d\r\n\r\n%s\r\n' "$folder" "$i" "$(head -c $((i * 37)) /dev/zero | tr '\0' x)" >"$name"
    [ $((i % 2)) -eq 0 ] && echo 'an old page' >"many/$folder/t$i.htm"
    expected+=("$name -> many/$folder/t$i.htm")
  done
done
cp -r many many1
set +e; "$bin" batch -j 8 "${list[@]}" >out 2>err; rc=$?; set -e
[ $rc -eq 2 ] || fail "many files: status $rc"
[ "$(grep -c 'файл не найден' err)" -eq 9 ] || fail "many files: $(head -3 err)"
grep -- ' -> ' out >lines
[ "$(wc -l <lines)" -eq 441 ] || fail "many files: $(wc -l <lines) lines"
printf '%s\n' "${expected[@]}" | grep -v '^missing ' | cmp -s - lines || fail "many files: the report is out of order"
"$bin" batch -j 1 "${list[@]/#many/many1}" >/dev/null 2>&1 || true
diff -r many many1 >/dev/null || fail "many files: pages differ from one worker's"
grep -rl 'an old page' many >/dev/null && fail "many files: an old page was not replaced"
"$bin" html many/b/t77.txt -o html.t77
cmp -s html.t77 many/b/t77.htm || fail "many files: html and batch differ"

# A text in each of many folders, over old pages, under a low limit of open files: what the
# batch holds open stays within the limit however many folders it has been through, so
# every page is written.
list=()
for folder in $(seq 1 300); do
  mkdir "held$folder"
  printf 'Text %d\r\n' "$folder" >"held$folder/t.txt"
  echo 'an old page' >"held$folder/t.htm"
  list+=("held$folder/t.txt")
done
(ulimit -n 256 && "$bin" batch -j 4 "${list[@]}" >out 2>err) || fail "open files: status $?, $(head -2 err)"
tail -n 1 out | grep -q ' 300, .*0, .*0$' || fail "open files: $(tail -n 1 out)"
grep -rl 'an old page' held* >/dev/null && fail "open files: an old page was not replaced"
# Many texts in a few folders, many workers, the limit little above what the workers hold
# themselves: the pages held while others are let go stay within it. A few runs, on a
# memory file system where there is one, as the workers' timing decides when they meet.
fast=$(mktemp -d /dev/shm/vantorel-batch.XXXXXX 2>/dev/null) || fast=$(mktemp -d)
list=()
for folder in 1 2 3; do
  mkdir "$fast/$folder"
  for i in $(seq 1 300); do
    printf 'Text %d\r\n' "$i" >"$fast/$folder/t$i.txt"
    list+=("$fast/$folder/t$i.txt")
  done
done
for run in $(seq 1 10); do
  (ulimit -n 200 && "$bin" batch -j 15 "${list[@]}" >out 2>err) ||
    { rm -rf "$fast"; fail "tight limit, run $run: $(head -1 err)"; }
done
rm -rf "$fast"

# Bad usage.
set +e
"$bin" batch >/dev/null 2>&1; [ $? -eq 2 ] || fail "no files"
"$bin" batch -j 0 texts/one.txt >/dev/null 2>&1; [ $? -eq 2 ] || fail "-j 0"
"$bin" batch -j x texts/one.txt >/dev/null 2>&1; [ $? -eq 2 ] || fail "-j x"
set -e
echo "batch: ok"

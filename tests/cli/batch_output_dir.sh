#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert batch -d and -r: the pages of a tree of texts in a folder of their own,
# the texts' folders kept and made as needed, the batch's refusals as beside the texts.
set -u
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# batch ARGS...: runs the batch; rc, out (the report without its summary), err and summary.
batch() {
  "$bin" batch "$@" >out.all 2>err.all
  rc=$?
  out=$(grep -- ' -> ' out.all)
  summary=$(tail -n 1 out.all)
  err=$(cat err.all)
}
text() { mkdir -p "$(dirname "$1")" && printf 'Глава\r\n\r\n%s\r\n' "$1" | iconv -f UTF-8 -t CP1251 >"$1"; }
# same_page TEXT PAGE: PAGE is the page html makes of TEXT.
same_page() { "$bin" html "$1" | cmp -s - "$2" || fail "$2 is not the page of $1"; }
# only FOLDER FILES: FOLDER holds these files and folders, sorted, and nothing else.
only() { [ "$(cd "$1" && find . -mindepth 1 | LC_ALL=C sort | xargs)" = "$2" ] || fail "$1 holds $(cd "$1" && find . -mindepth 1 | LC_ALL=C sort | xargs), expected $2"; }

for f in texts/a.txt texts/part1/b.txt texts/part1/sub/c.TXT texts/part2/d.txt other/e.txt other/a.txt; do
  text "$f"
done
echo 'not a text' >texts/notes.md
ln -s ../other texts/linked           # a link to a folder: not followed
ln -s ../other/e.txt texts/e-link.txt  # a link to a text: a text
mkdir texts/empty

# -r -d: each text's page under its path below the folder given, the folders made with the
# umask's mode, the report in the order of the names.
umask 022
batch -r -d site texts
[ "$rc" -eq 0 ] || fail "-r -d: exit $rc ($err)"
[ "$out" = "texts/a.txt -> site/a.htm
texts/e-link.txt -> site/e-link.htm
texts/part1/b.txt -> site/part1/b.htm
texts/part1/sub/c.TXT -> site/part1/sub/c.htm
texts/part2/d.txt -> site/part2/d.htm" ] || fail "-r -d: reported $out"
[ "$summary" = "Страниц записано: 5, отказано: 0, ошибок: 0" ] || fail "-r -d: $summary"
only site "./a.htm ./e-link.htm ./part1 ./part1/b.htm ./part1/sub ./part1/sub/c.htm ./part2 ./part2/d.htm"
same_page texts/part1/sub/c.TXT site/part1/sub/c.htm
same_page other/e.txt site/e-link.htm
[ "$(stat -c %a site site/part1 site/part1/sub)" = "$(printf '755\n755\n755')" ] || fail "folders not 0755 under umask 022"
[ "$(stat -c %a site/a.htm)" = 644 ] || fail "a page not 0644 under umask 022"
[ ! -e texts/a.htm ] && [ ! -e texts/part1/b.htm ] || fail "-d wrote pages beside the texts"
# As the umask says; pages already there are replaced, the folders kept.
umask 002
batch -d "$tmp/deep/er/" -r texts/part1
[ "$rc" -eq 0 ] || fail "umask 002: exit $rc ($err)"
[ "$(stat -c %a deep deep/er deep/er/sub)" = "$(printf '775\n775\n775')" ] || fail "folders not 0775 under umask 002"
umask 022
batch -j 1 -r -d site texts
[ "$rc" -eq 0 ] && [ "$(find site -newer site/a.htm -o -name a.htm | wc -l)" -ge 1 ] || fail "again: exit $rc"

# Texts named one by one go under their own names, a folder among them too with -r, and
# without -d every page goes beside its text.
batch -d flat texts/part1/b.txt texts/part2/d.txt -r texts/part1/sub
[ "$out" = "texts/part1/b.txt -> flat/b.htm
texts/part2/d.txt -> flat/d.htm
texts/part1/sub/c.TXT -> flat/c.htm" ] || fail "one by one: reported $out"
batch -r texts/part1 other/e.txt
[ "$out" = "texts/part1/b.txt -> texts/part1/b.htm
texts/part1/sub/c.TXT -> texts/part1/sub/c.htm
other/e.txt -> other/e.htm" ] || fail "-r beside: reported $out"
rm texts/part1/b.htm texts/part1/sub/c.htm other/e.htm
# A folder without -r is no text; an empty one with -r holds none.
batch -d site texts/empty
[ "$rc" -eq 2 ] && [ "$err" = "vantorel-convert: Не удалось прочитать файл texts/empty: это папка" ] ||
  fail "a folder without -r: exit $rc, $err"
batch -r texts/empty
[ "$rc" -eq 0 ] && [ -z "$out" ] && [ "$summary" = "Страниц записано: 0, отказано: 0, ошибок: 0" ] ||
  fail "an empty folder: exit $rc, $summary"
# Whatever POSIXLY_CORRECT says, and with "--".
POSIXLY_CORRECT=1 "$bin" batch texts/part2 -r --output-dir=posix -- -j >out.all 2>err.all
rc=$?
[ "$rc" -eq 2 ] && [ -f posix/d.htm ] && grep -qx 'vantorel-convert: Не удалось прочитать файл -j: файл не найден' err.all ||
  fail "POSIXLY_CORRECT: exit $rc, $(cat err.all)"

# Refusals, each reported while the rest is written, nothing written over: two texts of one
# page, a page that is one of the texts, a write-protected page (for root too), a folder of
# pages that is a file or lies under one, a text that is not there (no folder made for it).
echo 'kept' >site/part2/d.htm
chmod a-w site/part2/d.htm
mkdir pages && cp texts/a.txt pages/x.htm && echo file >plain
while IFS='|' read -r times want args; do
  # shellcheck disable=SC2086
  batch $args
  [ "$rc" -eq 2 ] || fail "$args: exit $rc"
  said=$(for _ in $(seq "$times"); do echo "vantorel-convert: $want"; done)
  [ "$err" = "$said" ] || fail "$args: said '$err', expected '$said'"
done <<'ROWS'
2|Не удалось записать файл shared/a.htm: в этот файл пишется и страница другого файла|-d shared texts/a.txt texts/part2/d.txt other/a.txt
1|Не удалось записать файл pages/x.htm: это один из входных файлов|-d pages pages/x.htm texts/part2/d.txt
1|Не удалось записать файл site/part2/d.htm: нет прав на запись|-d site/part2 texts/part2/d.txt texts/part1/b.txt
1|Не удалось записать файл plain/a.htm: часть пути не папка|-d plain texts/a.txt
1|Не удалось записать файл plain/sub/a.htm: часть пути не папка|-d plain/sub texts/a.txt
1|Не удалось прочитать файл texts/none/z.txt: файл не найден|-d made texts/none/z.txt texts/part2/d.txt
ROWS
[ "$(cat site/part2/d.htm)" = kept ] || fail "the write-protected page was replaced"
[ "$(cat pages/x.htm)" = "$(cat texts/a.txt)" ] || fail "the input was written over"
[ ! -e shared/a.htm ] && [ -f shared/d.htm ] || fail "shared: $(ls shared)"
[ -f made/d.htm ] && [ "$(ls made)" = d.htm ] || fail "a folder made for a missing text: $(ls -R made)"
[ -f pages/d.htm ] || fail "the batch stopped at the refused page"

# A folder under -r that cannot be read is reported and counted, the rest converted (not for
# root, whom permissions do not stop).
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p locked/inner && text locked/inner/f.txt && text locked/g.txt
  chmod 000 locked/inner
  batch -r -d out locked
  [ "$rc" -eq 2 ] && [ "$err" = "vantorel-convert: Не удалось прочитать папку locked/inner: нет прав на чтение" ] ||
    fail "unreadable folder: exit $rc, $err"
  [ "$out" = "locked/g.txt -> out/g.htm" ] && [ "$summary" = "Страниц записано: 1, отказано: 0, ошибок: 1" ] ||
    fail "unreadable folder: $out $summary"
fi

# A name with a line break stays on its line of the report, as the shell reads it back.
text "names/new"$'\n'"line.txt"
batch -r names
[ "$out" = "'names/new'\$'\\n''line.txt' -> 'names/new'\$'\\n''line.htm'" ] && [ -f "names/new"$'\n'"line.htm" ] ||
  fail "a name with a line break: $out"

# The usage.
batch -d
[ "$rc" -eq 2 ] && [ "$err" = "vantorel-convert: Не задано значение параметра -d: нужно ПАПКА" ] || fail "-d alone: $err"
batch --recursive=1 texts
[ "$rc" -eq 2 ] && [ "$err" = "vantorel-convert: Лишнее значение параметра --recursive=1: у --recursive значения не бывает" ] ||
  fail "--recursive=1: $err"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all batch -d and -r checks passed"

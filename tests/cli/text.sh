#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert text: pages back to text; exit codes, messages, standard input, -o.
set -u
convert=$1
part=$2  # prints a part of an example of tests/examples
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED_EXIT ARGS... : runs with stdin from $dir/stdin (empty unless written),
# keeps stdout in $dir/out and stderr in $dir/err. In the C locale the text is Windows-1251.
run() {
    local name=$1 want=$2
    shift 2
    [ -e "$dir/stdin" ] || : >"$dir/stdin"
    LC_ALL=C "$convert" "$@" <"$dir/stdin" >"$dir/out" 2>"$dir/err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit $got, expected $want ($(cat "$dir/err"))"
}
same_text() {  # FILE NAME: FILE holds the text of the example page
    cmp -s "$1" "$dir/text" || fail "$2: got $(od -c "$1" | head -5)"
}
same_bytes() {  # FILE NAME EXPECTED(printf format)
    printf "$3" >"$dir/expected"
    cmp -s "$1" "$dir/expected" || fail "$2: got $(od -c "$1" | head -5)"
}
stderr_is() {
    [ "$(cat "$dir/err")" = "$2" ] || fail "$1: stderr was '$(cat "$dir/err")'"
}
no_leftovers() {  # no temporary file of an atomic write stays behind
    local left
    left=$(find "$dir" -name '.*.??????' | head -1)
    [ -z "$left" ] || fail "$1: left $left"
}

not_html='Этот текст не является текстом HTML!'
# The worked example page of tests/examples and its text. Read as a file is opened, the
# page's last line gets its CR LF, kept as text after "</html>".
example() { "$part" html_to_text.txt "the worked example page" "$1"; }
example input >"$dir/page.htm" && { example output && printf '\r\n'; } >"$dir/text" ||
    { echo "FAIL: no example"; exit 1; }

run "page file" 0 text "$dir/page.htm"
same_text "$dir/out" "page file"
[ -s "$dir/err" ] && fail "page file: said $(cat "$dir/err")"

# LF alone and CR alone end lines as CR LF does.
tr -d '\r' <"$dir/page.htm" >"$dir/lf.htm"
run "LF lines" 0 text "$dir/lf.htm"
same_text "$dir/out" "LF lines"
tr -d '\n' <"$dir/page.htm" >"$dir/cr.htm"
run "CR lines" 0 text "$dir/cr.htm"
same_text "$dir/out" "CR lines"

# Standard input, named "-" or not named at all.
cp "$dir/page.htm" "$dir/stdin"
run "stdin -" 0 text -
same_text "$dir/out" "stdin -"
run "stdin implied" 0 text
same_text "$dir/out" "stdin implied"
rm "$dir/stdin"

# Windows-1251 bytes, NUL bytes and an unclosed "<" pass as they are; a reference becomes
# its character.
printf 'x<html><body>\317\360\350\342\345\362\000&amp;<br>a < b' >"$dir/bytes.htm"
run "bytes" 0 text "$dir/bytes.htm"
same_bytes "$dir/out" "bytes" '\317\360\350\342\345\362\000&a < b\r\n'

# -o writes the file, replacing an older one, and leaves no temporary file.
printf 'old' >"$dir/result.txt"
run "-o" 0 text "$dir/page.htm" -o "$dir/result.txt"
same_text "$dir/result.txt" "-o"
[ -s "$dir/out" ] && fail "-o: wrote to standard output too"
no_leftovers "-o"
run "-o before input" 0 text -o "$dir/result2.txt" "$dir/page.htm"
same_text "$dir/result2.txt" "-o before input"

# What is not HTML is refused: exit 1, the program's message, no output file.
printf 'plain <b>text</b>\r\n' >"$dir/plain.txt"
printf '<html> at the first character only<body>x' >"$dir/first.htm"
: >"$dir/empty.htm"
for f in plain.txt first.htm empty.htm; do
    run "refused $f" 1 text "$dir/$f" -o "$dir/new-$f"
    stderr_is "refused $f" "vantorel-convert: $dir/$f: $not_html"
    [ -e "$dir/new-$f" ] && fail "refused $f: output file written"
    run "refused $f to stdout" 1 text "$dir/$f"
    [ -s "$dir/out" ] && fail "refused $f: wrote to standard output"
done
printf 'keep' >"$dir/kept.txt"
run "refused keeps old output" 1 text "$dir/plain.txt" -o "$dir/kept.txt"
same_bytes "$dir/kept.txt" "refused keeps old output" 'keep'

# Inputs that cannot be read: exit 2, a message, no output file.
run "missing input" 2 text "$dir/nothing.htm" -o "$dir/new-missing.txt"
stderr_is "missing input" "vantorel-convert: Не удалось прочитать файл $dir/nothing.htm: файл не найден"
[ -e "$dir/new-missing.txt" ] && fail "missing input: output file written"
mkdir "$dir/folder.htm"
run "directory input" 2 text "$dir/folder.htm" -o "$dir/new-folder.txt"
stderr_is "directory input" "vantorel-convert: Не удалось прочитать файл $dir/folder.htm: это папка"
[ -e "$dir/new-folder.txt" ] && fail "directory input: output file written"
if [ "$(id -u)" -ne 0 ]; then
    cp "$dir/page.htm" "$dir/locked.htm" && chmod 000 "$dir/locked.htm"
    run "unreadable input" 2 text "$dir/locked.htm"
    stderr_is "unreadable input" "vantorel-convert: Не удалось прочитать файл $dir/locked.htm: нет прав на чтение"
fi

# Outputs that cannot be written: exit 2, a message, nothing half written.
run "directory output" 2 text "$dir/page.htm" -o "$dir/folder.htm"
stderr_is "directory output" "vantorel-convert: Не удалось записать файл $dir/folder.htm: это папка"
[ -d "$dir/folder.htm" ] || fail "directory output: the folder was replaced"
run "output in a missing folder" 2 text "$dir/page.htm" -o "$dir/no/such/out.txt"
[ -e "$dir/no" ] && fail "output in a missing folder: created it"
no_leftovers "failed writes"
if [ -w /dev/full ]; then
    "$convert" text "$dir/page.htm" >/dev/full 2>"$dir/err"
    [ $? -eq 2 ] || fail "full standard output: not exit 2"
fi

# Bad usage: exit 2 with one line in the program's message form.
for args in "-o" "--bogus" "$dir/page.htm $dir/lf.htm" "$dir/page.htm -o"; do
    # shellcheck disable=SC2086
    run "usage '$args'" 2 text $args
    [ "$(wc -l <"$dir/err")" -eq 1 ] && grep -q '^vantorel-convert: ' "$dir/err" ||
        fail "usage '$args': said '$(cat "$dir/err")'"
    [ -s "$dir/out" ] && fail "usage '$args': wrote to standard output"
done

# Help: the subcommand's own and the program's list.
usage='vantorel-convert text [ПАРАМЕТР]... [ВХОД|-]'
run "text --help" 0 text --help
grep -qF "Использование: $usage" "$dir/out" || fail "text --help: no usage line"
run "--help" 0 --help
grep -qF "$usage" "$dir/out" || fail "--help: no text line"

# "--" ends the options: a file may be called "-o".
cp "$dir/page.htm" "$dir/-o"
(cd "$dir" && LC_ALL=C "$convert" text -- -o >"$dir/out" 2>"$dir/err") || fail "--: exit $?"
same_text "$dir/out" "--"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))

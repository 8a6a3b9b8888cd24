#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert -o: the outputs every verb refuses. A write-protected file (no write bit at
# all, which root could otherwise replace, or one this user may not write though the folder
# lets a new file be renamed over it) is left as it is, as the batch leaves such a page. html
# and text refuse to write over their own input under any of its names; recode re-encodes a
# file in place. Each refusal says the usual message, exits 2 and leaves no temporary file.
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"  # the cases as nobody need to reach the folder
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# As nobody, where the tests run as root, whom permissions do not stop.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}

printf 'Title\r\n\r\nFirst line\r\ngoes on.\r\n' >text.txt
"$convert" html text.txt -o page.htm || fail "no page to begin with"
printf 'Title\r\n' | iconv -f UTF-8 -t KOI8-R >koi.txt
# verb|input|what the verb is given before the input
verbs='html|text.txt|
text|page.htm|
recode|koi.txt|--from koi'

# Runs a verb on its input with -o out from folder dir; sets rc and err.
run() {
  local as=$1 dir=$2 verb=$3 input=$4 extra=$5 out=$6
  # shellcheck disable=SC2086 # extra is the options, split as words
  (cd "$dir" && $as "$convert" "$verb" $extra "$work/$input" -o "$out") >/dev/null 2>err
  rc=$?
}

# Every verb, a write-protected target: refused as the user running the tests, and as nobody
# (a file of another user in a folder anyone may write), with a writable file beside it to
# show that the refusal is the file's mode and not the place.
mkdir shared && chmod 777 shared
while IFS='|' read -r verb input extra; do
  # who|mode|refused
  while IFS='|' read -r who mode refused; do
    as=
    if [ "$who" = nobody ]; then
      [ "$(id -u)" -eq 0 ] || continue  # another user is to be had only as root
      as=as_user
    fi
    rm -f shared/out.htm && printf 'old' >shared/out.htm && chmod "$mode" shared/out.htm
    run "$as" shared "$verb" "$input" "$extra" out.htm
    case=$verb/$who/$mode
    if [ "$refused" = yes ]; then
      [ $rc -eq 2 ] || fail "$case: exit $rc"
      [ "$(cat err)" = "vantorel-convert: Не удалось записать файл out.htm: нет прав на запись" ] ||
        fail "$case: message: $(cat err)"
      [ "$(cat shared/out.htm)" = old ] || fail "$case: the file was replaced"
      [ "$(stat -c %a shared/out.htm)" = "$mode" ] || fail "$case: mode $(stat -c %a shared/out.htm)"
    else
      [ $rc -eq 0 ] || fail "$case: exit $rc: $(cat err)"
      [ "$(cat shared/out.htm)" != old ] || fail "$case: the file was not written"
    fi
    [ "$(ls -A shared)" = out.htm ] || fail "$case: left behind: $(ls -A shared)"
  done <<EOF
self|444|yes
self|400|yes
self|644|no
nobody|644|yes
nobody|444|yes
nobody|666|no
EOF
  # Through a link, the file at its end counts.
  rm -f shared/out.htm && printf 'old' >shared/out.htm && chmod 444 shared/out.htm
  ln -s out.htm shared/link.htm
  run "" shared "$verb" "$input" "$extra" link.htm
  [ $rc -eq 2 ] && [ "$(cat shared/out.htm)" = old ] || fail "$verb: a link to a read-only file: exit $rc"
  rm -f shared/link.htm shared/out.htm
done <<<"$verbs"

# The batch refuses a page this user may not write by the same rule.
if [ "$(id -u)" -eq 0 ]; then
  mkdir batch && chmod 777 batch
  printf 'Text.\r\n' >batch/a.txt && printf 'old' >batch/a.htm && chmod 644 batch/a.htm
  (cd batch && as_user "$convert" batch a.txt) >/dev/null 2>err
  rc=$?
  [ $rc -eq 2 ] || fail "batch, another user's page: exit $rc"
  [ "$(cat batch/a.htm)" = old ] || fail "batch, another user's page: replaced"
  grep -qxF 'vantorel-convert: Не удалось записать файл a.htm: нет прав на запись' err ||
    fail "batch, another user's page: $(cat err)"
fi

# html and text over their own input, by every name it has: refused, the input untouched.
mkdir same && cd same || exit 1
cp ../text.txt in.txt && cp ../page.htm in.htm
ln in.txt hard.txt && ln in.htm hard.htm
ln -s in.txt sym.txt && ln -s in.htm sym.htm
ln -s sym.txt chain.txt && ln -s sym.htm chain.htm
mkdir sub && ln -s ../in.txt sub/up.txt && ln -s ../in.htm sub/up.htm
for verb in html text; do
  ext=txt; [ $verb = text ] && ext=htm
  before=$(cksum <in.$ext)
  for out in in.$ext ./in.$ext "$PWD/in.$ext" hard.$ext sym.$ext chain.$ext sub/up.$ext; do
    for given in "in.$ext" "./in.$ext" "sym.$ext"; do
      "$convert" $verb "$given" -o "$out" >/dev/null 2>err
      rc=$?
      [ $rc -eq 2 ] || fail "$verb $given -o $out: exit $rc"
      [ "$(cat err)" = "vantorel-convert: Не удалось записать файл $out: это входной файл" ] ||
        fail "$verb $given -o $out: message: $(cat err)"
    done
    # Standard input redirected from the file is the file too.
    "$convert" $verb -o "$out" <in.$ext >/dev/null 2>err
    rc=$?
    [ $rc -eq 2 ] && grep -qF 'это входной файл' err || fail "$verb - <in.$ext -o $out: exit $rc"
  done
  [ "$(cksum <in.$ext)" = "$before" ] || fail "$verb: the input was changed"
  # A copy is another file, whatever it holds; a pipe or a terminal may be both ends.
  cp in.$ext copy.$ext
  "$convert" $verb in.$ext -o copy.$ext || fail "$verb onto a copy of the input: exit $?"
  cmp -s in.$ext copy.$ext && fail "$verb onto a copy: not written"
  piped=$(cat in.$ext | "$convert" $verb -o /dev/stdout)
  [ -n "$piped" ] || fail "$verb from a pipe to a pipe: nothing written"
done
[ -z "$(find . -name '.*' ! -name .)" ] || fail "temporary files left behind: $(ls -A)"

# recode re-encodes in place, by any name of the file.
iconv -f UTF-8 -t CP1251 <<<'Заголовок' >expected.txt
for out in koi.txt hard-koi.txt sym-koi.txt; do
  iconv -f UTF-8 -t KOI8-R <<<'Заголовок' >koi.txt
  ln -f koi.txt hard-koi.txt && ln -sf koi.txt sym-koi.txt
  "$convert" recode --from koi koi.txt -o "$out" 2>err || fail "recode in place onto $out: $(cat err)"
  cmp -s "$out" expected.txt || fail "recode in place onto $out: not re-encoded"
done
cd .. || exit 1

[ $failures -eq 0 ] || exit 1
echo "output_guard: ok"

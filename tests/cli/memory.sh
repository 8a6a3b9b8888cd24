#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Input that never ends, under a memory limit: each verb stops reading at the limit and says
# it has not memory enough, with status 2 and no core, instead of growing until it aborts.
set -uo pipefail
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

limited() { (ulimit -v 600000 -c 0; "$@") >out 2>err; }

for verb in html text recode; do
  args=("$verb"); [ "$verb" = recode ] && args+=(--from koi)
  limited "$bin" "${args[@]}" /dev/zero; rc=$?
  [ $rc -eq 2 ] || fail "$verb /dev/zero: status $rc ($(cat err))"
  [ "$(cat err)" = "vantorel-convert: Не удалось прочитать файл /dev/zero: не хватает памяти" ] ||
    fail "$verb /dev/zero: message '$(cat err)'"
  [ ! -s out ] || fail "$verb /dev/zero: wrote output"

  (ulimit -v 600000 -c 0; yes | "$bin" "${args[@]}") >out 2>err; rc=$?
  [ $rc -eq 2 ] || fail "yes | $verb: status $rc ($(cat err))"
  [ "$(cat err)" = "vantorel-convert: Не удалось прочитать стандартный ввод: не хватает памяти" ] ||
    fail "yes | $verb: message '$(cat err)'"
done

# A FIFO named as the input is read to its end like a pipe, within the same limit.
mkfifo fifo
(timeout 60 yes >fifo 2>/dev/null &)
limited "$bin" html fifo; rc=$?
[ $rc -eq 2 ] || fail "html fifo: status $rc"
grep -qxF "vantorel-convert: Не удалось прочитать файл fifo: не хватает памяти" err ||
  fail "html fifo: message '$(cat err)'"

# A settings file larger than the limit is refused the same way, before anything is read
# (sparse, so it takes no room on the disk).
truncate -s 8G huge.ini
for verb in html batch; do
  limited timeout 10 "$bin" $verb --settings huge.ini /dev/null; rc=$?
  [ $rc -eq 2 ] || fail "$verb --settings huge.ini: status $rc"
  grep -qxF "vantorel-convert: Не удалось прочитать файл huge.ini: не хватает памяти" err ||
    fail "$verb --settings huge.ini: message '$(cat err)'"
done

# A batch whose threads cannot all be started (their stacks do not fit under the limit, some
# or, with 700 MB stacks, none) converts every file on the threads it has.
mkdir many
for i in $(seq 1 300); do printf 'Text %d.\r\n' "$i" >"many/t$i.txt"; done
for stack in 8192 700000; do
  rm -f many/*.htm
  (ulimit -v 600000 -s $stack -c 0; "$bin" batch -j 256 many/*.txt) >out 2>err; rc=$?
  [ $rc -eq 0 ] || fail "batch -j 256, stacks of $stack KB: status $rc ($(head -c 300 err))"
  [ "$(grep -c ' -> ' out)" -eq 300 ] || fail "batch -j 256, stacks of $stack KB: $(tail -n 1 out)"
  grep -q 'Text 300.' many/t300.htm || fail "batch -j 256, stacks of $stack KB: no last page"
done

# A long text's page is made by several threads; when they cannot be started (some or, with
# 700 MB stacks, none), the threads there are make the same page.
for ((i = 0; i < 60000; i++)); do
  printf 'Line %d of a long text, long enough.\r\nand its end.\r\n\r\n' "$i"
done >long.txt
"$bin" html long.txt -o whole.htm || fail "html long.txt: status $?"
for stack in 8192 700000; do
  (ulimit -v 600000 -s $stack -c 0; "$bin" html long.txt) >out 2>err; rc=$?
  [ $rc -eq 0 ] || fail "html long.txt, stacks of $stack KB: status $rc ($(head -c 300 err))"
  cmp -s out whole.htm || fail "html long.txt, stacks of $stack KB: another page"
done

[ $fails -eq 0 ] || exit 1
echo "memory: all passed"

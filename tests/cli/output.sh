#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert -o: how the output file is written. A file is replaced whole, through its
# links, with its mode; a device or a FIFO is written into and stays what it is; a name as
# long as the file system allows is written; a folder that cannot be written fails with the
# usual message. Everything twice: with unnamed temporary files, and with the named ones of a
# file system without O_TMPFILE (VANTOREL_NO_O_TMPFILE).
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"  # the read-only folder case runs as nobody
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf 'Title\r\n\r\nFirst line\r\ngoes on.\r\n' >text.txt
"$convert" html text.txt >expected.htm || fail "html to standard output"
[ -s expected.htm ] || fail "no page on standard output"

# As nobody, where the tests run as root, whom permissions do not stop.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}

for mode in unnamed named; do
  if [ $mode = named ]; then export VANTOREL_NO_O_TMPFILE=1; else unset VANTOREL_NO_O_TMPFILE; fi
  rm -rf out && mkdir out && chmod 755 out
  # Prints the names in out/ that the test did not make: temporary files left behind.
  extra() { ls -A out | grep -vxF -f <(printf '%s\n' "$@") || true; }

  # A plain file: replaced, its mode kept.
  printf 'old' >out/page.htm && chmod 640 out/page.htm
  "$convert" html text.txt -o out/page.htm || fail "$mode: plain file: exit $?"
  cmp -s out/page.htm expected.htm || fail "$mode: plain file: wrong page"
  [ "$(stat -c %a out/page.htm)" = 640 ] || fail "$mode: mode $(stat -c %a out/page.htm), not 640"
  if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 out/page.htm
    "$convert" html text.txt -o out/page.htm || fail "$mode: owned file: exit $?"
    [ "$(stat -c %u:%g out/page.htm)" = 65534:65534 ] || fail "$mode: owner not kept"
  fi

  # Links: one, a chain of two, one relative to another folder, a dangling one.
  mkdir out/sub
  ln -s page.htm out/link.htm
  ln -s "$work/out/link.htm" out/chain.htm
  ln -s ../page.htm out/sub/up.htm
  ln -s made.htm out/dangling.htm
  for link in link.htm chain.htm sub/up.htm; do
    printf 'old' >out/page.htm
    "$convert" html text.txt -o "out/$link" || fail "$mode: $link: exit $?"
    [ -L "out/$link" ] || fail "$mode: $link is no longer a link"
    cmp -s out/page.htm expected.htm || fail "$mode: $link: the page is not at the link's end"
  done
  "$convert" html text.txt -o out/dangling.htm || fail "$mode: dangling link: exit $?"
  [ -L out/dangling.htm ] && cmp -s out/made.htm expected.htm || fail "$mode: dangling link"

  # A device: written into and left a device.
  if mknod out/null c 1 3 2>/dev/null; then
    "$convert" html text.txt -o out/null || fail "$mode: device: exit $?"
    [ -c out/null ] || fail "$mode: the device was replaced"
  fi
  if [ -c /dev/null ]; then
    "$convert" html text.txt -o /dev/null || fail "$mode: /dev/null: exit $?"
    [ -c /dev/null ] || fail "$mode: /dev/null was replaced"
  fi

  # A FIFO with a reader: the reader gets the whole page, the FIFO stays.
  mkfifo out/fifo
  timeout 20 cat out/fifo >got.htm &
  reader=$!
  timeout 20 "$convert" html text.txt -o out/fifo || fail "$mode: FIFO: exit $?"
  wait $reader
  cmp -s got.htm expected.htm || fail "$mode: the FIFO's reader did not get the page"
  [ -p out/fifo ] || fail "$mode: the FIFO was replaced"
  # A larger page than a pipe holds at once, through a link to the FIFO.
  { for _ in $(seq 1 4000); do printf 'A line of the text, long enough.\r\n'; done; } >long.txt
  "$convert" html long.txt -o long.htm
  ln -s fifo out/to-fifo
  timeout 20 cat out/fifo >got-long.htm &
  reader=$!
  timeout 20 "$convert" html long.txt -o out/to-fifo || fail "$mode: link to FIFO: exit $?"
  wait $reader
  cmp -s got-long.htm long.htm || fail "$mode: the long page did not come through the FIFO"

  # /dev/stdout is standard output, whatever it is: a pipe or a file.
  "$convert" html text.txt -o /dev/stdout | cat >got.htm
  cmp -s got.htm expected.htm || fail "$mode: /dev/stdout as a pipe"
  "$convert" html text.txt -o /dev/stdout >got.htm
  cmp -s got.htm expected.htm || fail "$mode: /dev/stdout as a file"
  [ -L /dev/stdout ] || [ ! -e /dev/stdout ] || fail "$mode: /dev/stdout was replaced"

  # The longest name the file system allows: 127 two-byte letters and one more byte.
  long=$(printf 'ж%.0s' $(seq 1 127))x
  [ "$(printf '%s' "$long" | wc -c)" -eq 255 ] || fail "the long name is not 255 bytes"
  for _ in 1 2; do  # made, then replaced
    "$convert" html text.txt -o "out/$long" || fail "$mode: 255-byte name: exit $?"
  done
  cmp -s "out/$long" expected.htm || fail "$mode: 255-byte name: wrong page"

  # A folder that cannot be written: the old file stays, and the message is the usual one.
  mkdir out/ro && printf 'old' >out/ro/page.htm && chmod 555 out/ro
  (cd out && as_user "$convert" html ../text.txt -o ro/page.htm) 2>err
  rc=$?
  [ $rc -eq 2 ] || fail "$mode: read-only folder: exit $rc"
  [ "$(cat err)" = "vantorel-convert: Не удалось записать файл ro/page.htm: нет прав на запись" ] || fail "$mode: message: $(cat err)"
  [ "$(cat out/ro/page.htm)" = old ] || fail "$mode: read-only folder: the old file changed"
  [ "$(ls -A out/ro)" = page.htm ] || fail "$mode: read-only folder: $(ls -A out/ro)"
  chmod 755 out/ro

  left=$(extra page.htm link.htm chain.htm dangling.htm made.htm sub null fifo to-fifo "$long" ro)
  [ -z "$left" ] || fail "$mode: left behind: $left"
  [ -z "$(ls -A out/sub | grep -vx up.htm)" ] || fail "$mode: left in sub: $(ls -A out/sub)"
done

[ $failures -eq 0 ] || exit 1
echo "output: ok"

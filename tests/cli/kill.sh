#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vantorel-convert killed while it writes: afterwards each output holds its old page whole or
# its new page whole, and no temporary file is left in the folder. kill -9 at random moments
# and while the unnamed temporary file is open, for -o and for the batch; SIGTERM, SIGHUP and
# SIGINT while a named temporary file exists (VANTOREL_NO_O_TMPFILE, the way of a file
# system without O_TMPFILE), which the program removes before it ends.
#
# One name can outlive a kill -9: the one an unnamed file gets just before it is renamed
# over an old page, when the kill lands in that call; in a batch two at most, as no more
# than two workers at a time put a folder's pages in place. Such a name holds a whole new
# page; it is counted and removed, and anything else left fails the test.
set -u
convert=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
sleep_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }
# True while process $1 has an unnamed (O_TMPFILE) file open.
has_unnamed_file() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q '(deleted)'; }

# About 50 MB of Windows-1251 paragraphs.
{
  printf '\xc3\xeb\xe0\xe2\xe0\r\n\r\n'
  for i in $(seq 1 2000); do
    printf '  \xd1\xf2\xf0\xee\xea\xe0 %d \xf2\xe5\xea\xf1\xf2\xe0 \xe8 \xe5\xf9\xb8 \xf1\xeb\xee\xe2\xe0.\r\n' "$i"
  done
} >block.txt
for _ in $(seq 1 16); do cat block.txt; done >block16.txt
for _ in $(seq 1 40); do cat block16.txt; done >big.txt
rm block.txt block16.txt
printf 'Old\r\n\r\nThe old page.\r\n' >old.txt
"$convert" html old.txt -o old.htm && "$convert" html big.txt -o new.htm || fail "reference pages"

mkdir out
window_names=0
# Checks the names left in folder $1 other than those matching $2 after trial $3: none, or up
# to $4 names of a kill -9 just before a rename, each holding one of the pages $5....
check_left() {
  local folder=$1 keep=$2 trial=$3 allow=${4:-0}
  shift 4
  local left name page whole
  left=$(ls -A "$folder" | grep -vx "$keep")
  [ -z "$left" ] && return
  if [ "$(echo "$left" | wc -l)" -le "$allow" ]; then
    whole=1
    for name in $left; do
      [[ $name == .vt* ]] || whole=0
      for page in "$@"; do cmp -s "$folder/$name" "$page" && continue 2; done
      whole=0
    done
    if [ $whole -eq 1 ]; then
      window_names=$((window_names + $(echo "$left" | wc -l)))
      rm -f "$folder"/.vt*
      return
    fi
  fi
  fail "$trial: left in the folder: $(echo $left)"
  rm -f "$folder"/.vt*
}
# Checks out/page.htm and what else is in out/ after trial $1; $2 allows the name of a kill -9.
check_page() {
  cmp -s out/page.htm old.htm || cmp -s out/page.htm new.htm || fail "$1: the page is neither old nor new"
  check_left out page.htm "$1" "${2:-0}" new.htm
}

start=$(now_ms)
"$convert" html big.txt -o out/page.htm
span=$(($(now_ms) - start + 50))

# kill -9 during -o: at a random moment of the run, or as soon as the unnamed file is open.
for trial in $(seq 1 20); do
  cp old.htm out/page.htm
  "$convert" html big.txt -o out/page.htm &
  pid=$!
  if [ $((trial % 2)) -eq 0 ]; then
    sleep_ms $((RANDOM % span))
  else
    until has_unnamed_file $pid || ! kill -0 $pid 2>/dev/null; do :; done
  fi
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  check_page "-o, kill -9, trial $trial" 1
done

# kill -9 during a batch over old pages: every page old or new, nothing else left.
mkdir texts ref
for i in $(seq 1 60); do
  head -c $((200000 + i * 5000)) big.txt >"texts/t$i.txt"
  printf '\r\n' >>"texts/t$i.txt"
  cp "texts/t$i.txt" ref/
done
"$convert" batch -j 4 ref/*.txt >/dev/null || fail "reference batch"
start=$(now_ms)
"$convert" batch -j 4 texts/*.txt >/dev/null
span=$(($(now_ms) - start + 50))
for trial in $(seq 1 10); do
  for i in $(seq 1 60); do cp old.htm "texts/t$i.htm"; done
  "$convert" batch -j 4 texts/*.txt >/dev/null &
  pid=$!
  sleep_ms $((RANDOM % span))
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  for i in $(seq 1 60); do
    cmp -s "texts/t$i.htm" old.htm || cmp -s "texts/t$i.htm" "ref/t$i.htm" \
      || fail "batch, kill -9, trial $trial: t$i.htm is neither old nor new"
  done
  check_left texts 't[0-9]*\.\(txt\|htm\)' "batch, kill -9, trial $trial" 2 ref/*.htm
done
echo "kill -9: 30 runs, $window_names left the name of the rename"

# Handled signals while a named temporary file exists: the program removes it and ends by
# the signal. Tried until a signal finds the file there.
export VANTOREL_NO_O_TMPFILE=1
for signal in TERM HUP INT; do
  caught=0
  for trial in $(seq 1 10); do
    cp old.htm out/page.htm
    env --default-signal=INT,TERM,HUP "$convert" html big.txt -o out/page.htm &
    pid=$!
    until compgen -G 'out/.vt*' >/dev/null || ! kill -0 $pid 2>/dev/null; do :; done
    kill -$signal $pid 2>/dev/null
    { wait $pid; } 2>/dev/null  # the shell says how the job ended
    rc=$?
    check_page "-o, SIG$signal, trial $trial"
    if [ $rc -eq $((128 + $(kill -l $signal))) ]; then caught=1 && break; fi
  done
  [ $caught -eq 1 ] || fail "SIG$signal never came while the temporary file was there"
done

# The same for a batch, which holds many named temporary files at once.
caught=0
for trial in $(seq 1 10); do
  env --default-signal=INT,TERM,HUP "$convert" batch -j 4 texts/*.txt >/dev/null &
  pid=$!
  until compgen -G 'texts/.vt*' >/dev/null || ! kill -0 $pid 2>/dev/null; do :; done
  kill -TERM $pid 2>/dev/null
  { wait $pid; } 2>/dev/null
  rc=$?
  check_left texts 't[0-9]*\.\(txt\|htm\)' "batch, SIGTERM, trial $trial" 0
  [ $rc -eq 143 ] && caught=1 && break
done
[ $caught -eq 1 ] || fail "SIGTERM never came while the batch's temporary files were there"

[ $failures -eq 0 ] || exit 1
echo "kill: ok"

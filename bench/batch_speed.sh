#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The batch against one process per file: 2000 text files through `vantorel-convert batch`,
# then the same files through `vantorel-convert html` one process at a time, the two taking
# turns ROUNDS times (default 5). Prints the median of each with the best beside it, the
# ratio of the medians and the CPU count.
#   bench/batch_speed.sh [path/to/vantorel-convert] [files] [ROUNDS]
set -euo pipefail
bin=$(realpath "${1:-build/bin/vantorel-convert}")
count=${2:-2000}
rounds=${3:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Russian prose of a few kilobytes per file, each file a little different, Windows-1251.
paragraph='Широкая электрификация южных губерний даст мощный толчок подъему сельского
хозяйства. Съешь же этих мягких французских булок, да выпей чаю. В чащах юга жил бы цитрус?
Да, но фальшивый экземпляр!'
printf '%s\n' "$paragraph" | iconv -f UTF-8 -t CP1251 >"$tmp/paragraph"
mkdir "$tmp/texts"
chapter=$(printf "Глава" | iconv -f UTF-8 -t CP1251)
for ((i = 0; i < 20; i++)); do cat "$tmp/paragraph"; printf '\n'; done >"$tmp/body"
for ((i = 0; i < count; i++)); do
  { printf '\n  %s %d\n\n' "$chapter" "$i"; cat "$tmp/body"; } >"$tmp/texts/t$i.txt"
done
printf 'check1=true\r\ncheck2=true\r\ncheck4=true\r\ncheck5=true\r\n' >"$tmp/bench.ini"
bytes=$(cat "$tmp"/texts/*.txt | wc -c)
# Pages are written durably (each is synced before it replaces the old one), so the texts
# just made go to disk first: neither run should pay for writing them.
sync

now() { date +%s.%N; }
mkdir "$tmp/one"
batch=() single=()
for ((round = 0; round < rounds; round++)); do
  start=$(now)
  "$bin" batch --settings "$tmp/bench.ini" "$tmp"/texts/*.txt >/dev/null
  batch+=("$(echo "$(now) - $start" | bc)")
  sync
  start=$(now)
  for f in "$tmp"/texts/*.txt; do
    name=${f##*/}
    "$bin" html --settings "$tmp/bench.ini" "$f" -o "$tmp/one/${name%.txt}.htm"
  done
  single+=("$(echo "$(now) - $start" | bc)")
  sync
done
# median TIMES...: the median, a space and the least.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END {
    printf "%.3f %.3f", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[1] }'
}
read -r batch_s batch_best <<<"$(median "${batch[@]}")"
read -r single_s single_best <<<"$(median "${single[@]}")"

# Both ways must give the same pages.
for f in "$tmp"/one/*.htm; do
  cmp -s "$f" "$tmp/texts/${f##*/}" || { echo "pages differ: ${f##*/}" >&2; exit 1; }
done

printf 'files: %d (%d bytes), CPUs: %d; the median of %d rounds, the best beside it\n' \
  "$count" "$bytes" "$(nproc)" "$rounds"
printf 'batch:               %8.3f s (%.3f)\n' "$batch_s" "$batch_best"
printf 'one process a file:  %8.3f s (%.3f)\n' "$single_s" "$single_best"
printf 'batch is %.1f times faster (target: 8 on 8 or more CPUs)\n' "$(echo "$single_s / $batch_s" | bc -l)"

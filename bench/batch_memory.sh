#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The batch's memory on large texts: fifteen texts of SIZE_MB megabytes (default 200) converted
# with -j 15 ROUNDS times (default 3): the median time with the best beside it, the resident
# peak (/usr/bin/time) and the peak of the batch's own, anonymous memory (measure.py). The
# batch keeps what its workers hold within a budget (at most 1 GiB), so the peak stays well
# under the texts' sum.
# usage: bench/batch_memory.sh build/bin/vantorel-convert [SIZE_MB] [ROUNDS]
set -euo pipefail
bin=$(realpath "$1")
size_mb=${2:-200}
rounds=${3:-3}
here=$(dirname "$(realpath "$0")")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$here/make_russian_text.py" "$size_mb" "$dir/t1.txt" >/dev/null
for i in $(seq 2 15); do cp "$dir/t1.txt" "$dir/t$i.txt"; done
"$bin" batch -j 15 "$dir"/t*.txt >"$dir/out"
written=$(grep -c ' -> ' "$dir/out")
read -r median best _ _ peak_kb own_kb < <(python3 "$here/measure.py" "$rounds" "$bin" batch -j 15 "$dir"/t*.txt)
peak_mb=$([ "$peak_kb" = - ] && echo - || echo $((peak_kb / 1024)))
echo "batch -j 15 over 15 texts of ${size_mb} MB on $(nproc) CPUs: ${written} pages written," \
  "peak ${peak_mb} MB, own $((own_kb / 1024)) MB;" \
  "median of ${rounds} ${median} s, best ${best} s"

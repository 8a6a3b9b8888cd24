#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The batch's memory on large texts: fifteen texts of SIZE_MB megabytes (default 200) converted
# with -j 15, peak resident memory from /usr/bin/time -v. The batch keeps what its workers
# hold within a budget (at most 1 GiB), so the peak stays well under the texts' sum.
# usage: bench/batch_memory.sh build/bin/vantorel-convert [SIZE_MB]
set -euo pipefail
bin=$(realpath "$1")
size_mb=${2:-200}
here=$(dirname "$(realpath "$0")")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$here/make_russian_text.py" "$size_mb" "$dir/t1.txt" >/dev/null
for i in $(seq 2 15); do cp "$dir/t1.txt" "$dir/t$i.txt"; done
/usr/bin/time -v "$bin" batch -j 15 "$dir"/t*.txt >"$dir/out" 2>"$dir/time"
written=$(grep -c ' -> ' "$dir/out")
peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time")
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time")
echo "batch -j 15 over 15 texts of ${size_mb} MB: ${written} pages written, peak $((peak_kb / 1024)) MB, ${wall}"

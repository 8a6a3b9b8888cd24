#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The sanitizer and fuzz part of the test command: the core tests built with AddressSanitizer
# and UBSan, then a short run of every fuzz target (clang, libFuzzer, also sanitized).
set -euo pipefail
cd "$(dirname "$0")/.."
base=${VANTOREL_BUILD_DIR:-build}
san="$base-sanitize"
fuzz_seconds=${VANTOREL_FUZZ_SECONDS:-20}

CC=clang CXX=clang++ cmake -S . -B "$san" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_SANITIZE=ON -DVANTOREL_FUZZ=ON -DVANTOREL_WERROR=ON -DVANTOREL_GUI=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build "$san" -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$san" --output-on-failure -j "$(nproc)"

shopt -s nullglob
for fuzzer in "$san"/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus="$san/corpus/$name"
  mkdir -p "$corpus"
  seeds=tests/fuzz/seeds/$name
  echo "fuzz: $name for ${fuzz_seconds}s"
  if [ -d "$seeds" ]; then
    "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=65536 -print_final_stats=0 "$corpus" "$seeds" 2>"$san/$name.log" \
      || { tail -50 "$san/$name.log"; echo "fuzz: $name failed"; exit 1; }
  else
    "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=65536 "$corpus" 2>"$san/$name.log" \
      || { tail -50 "$san/$name.log"; echo "fuzz: $name failed"; exit 1; }
  fi
  echo "fuzz: $name passed"
done

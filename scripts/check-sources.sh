#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the tracked sources before anything is built: every C++ file follows .clang-format,
# each folder includes only from the layers below it (scripts/check-layers.sh), and every
# source, script and CMake file carries the SPDX licence line.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
fi

clang-format --dry-run -Werror "${sources[@]}"

# Every source and script says its licence in its first lines.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  unlicensed=0
  while IFS= read -r file; do
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later' && continue
    echo "$file: no SPDX-License-Identifier line in its first comment" >&2
    unlicensed=1
  done < <(git ls-files '*.cpp' '*.h' '*.sh' '*.py' '*CMakeLists.txt' .ci/run)
  [ "$unlicensed" -eq 0 ] || exit 1
fi

scripts/check-layers.sh

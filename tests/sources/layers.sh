#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/check-layers.sh on small trees: each include below reaches up a layer or does not,
# in either include form; and the repository's own sources pass.
set -uo pipefail
source_dir=$1
check=$source_dir/scripts/check-layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# file, include line, whether the check must refuse it
cases=(
  'core/a.cpp|#include "core/text.h"|pass'
  'core/a.cpp|#include "text.h"|pass'
  'core/a.cpp|#include <string>|pass'
  'core/a.cpp|#include <gtest/gtest.h>|pass'
  'core/a.cpp|#include "settings/settings.h"|fail'
  'core/a.cpp|#include <commands/menus.h>|fail'
  'core/a.h|  #  include "convert/recode.h"|fail'
  'core/a.cpp|#include "../commands/menus.h"|fail'
  'core/a.cpp|#include "tests/support/fake_ui.h"|fail'
  'settings/a.cpp|#include "core/text.h"|pass'
  'settings/a.cpp|#include "convert/recode.h"|fail'
  'convert/a.cpp|#include "markup/spans.h"|pass'
  'convert/a.cpp|#include "commands/program_state.h"|fail'
  'markup/a.cpp|#include <app/qt_ui.h>|fail'
  'commands/a.cpp|#include "markup/spans.h"|pass'
  'commands/a.cpp|#include "app/qt_ui.h"|fail'
  'cli/a.cpp|#include <convert/recode.h>|pass'
  'cli/a.cpp|#include "commands/menus.h"|fail'
  'cli/a.cpp|#include <commands/menus.h>|fail'
  'cli/a.cpp|#include "app/qt_ui.h"|fail'
  'app/a.cpp|#include "commands/menus.h"|pass'
  'tests/a.cpp|#include "app/qt_ui.h"|pass'
)
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$row"
  n=$((n + 1))
  tree=$tmp/$n
  mkdir -p "$tree/${file%/*}"
  printf '// a source\n%s\n\nint f();\n' "$line" >"$tree/$file"
  if bash "$check" "$tree" 2>"$tree.err"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $file with '$line': the check says $got, expected $expected" >&2
    cat "$tree.err" >&2
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -q "^$file includes " "$tree.err"; then
    echo "FAIL: $file with '$line': refused without naming the include" >&2
    cat "$tree.err" >&2
    failures=$((failures + 1))
  fi
done

if ! bash "$check" "$source_dir" 2>"$tmp/repo.err"; then
  echo "FAIL: the repository's sources reach up a layer:" >&2
  cat "$tmp/repo.err" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures of $((n + 1)) checks failed" >&2; exit 1; }
echo "all $((n + 1)) checks passed"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks that each folder of the sources under ROOT (the repository by default) includes only
# from the layers below it, in either include form: "core/text.h" or <core/text.h>. Prints
# every include that reaches upward and fails when there is one.
#     scripts/check-layers.sh [ROOT]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
fi

# The folders each layer may include from; a folder not named here is not checked.
declare -A allowed=(
  [core]="core"
  [settings]="core settings"
  [convert]="core settings convert markup"
  [markup]="core settings convert markup"
  [commands]="core settings convert markup commands"
  [cli]="core settings convert markup cli"
  [app]="core settings convert markup commands app"
)
# An include in angle brackets is the project's own when it starts with one of these folders;
# any other (<string>, <QString>, <gtest/gtest.h>) is a library's.
project=" ${!allowed[*]} tests bench "

status=0
for file in "${sources[@]}"; do
  layer=${file%%/*}
  [ -n "${allowed[$layer]:-}" ] || continue
  while IFS= read -r line; do
    if [[ $line =~ include[[:space:]]*\"([^\"]*)\" ]]; then
      included=${BASH_REMATCH[1]}
    elif [[ $line =~ include[[:space:]]*\<([^\>]*)\> ]]; then
      included=${BASH_REMATCH[1]}
      case "$project" in *" ${included%%/*} "*) ;; *) continue ;; esac
    else
      continue
    fi
    folder=${included%%/*}
    [ "$folder" = "$included" ] && continue  # a file beside it
    case " ${allowed[$layer]} " in
      *" $folder "*) ;;
      *) echo "$file includes $included: $layer/ may include only from ${allowed[$layer]}" >&2
         status=1 ;;
    esac
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" || true)
done
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what building, running and testing Vantorel needs, from Debian's packages.
# Usage: scripts/install-deps.sh [run|test]   (default: test, which is a superset of run)
set -euo pipefail
what=${1:-test}

run_pkgs=(build-essential cmake pkg-config qt6-base-dev qt6-translations-l10n libgl1-mesa-dev libenca-dev
  libhunspell-dev hunspell-ru hunspell-en-us
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core)
test_pkgs=(xvfb xauth x11-utils xdotool imagemagick xdg-utils clang clang-format libclang-rt-dev
  cmark fortunes-ru pandoc libreoffice-writer-nogui chromium tidy python3 python3-websocket
  dpkg-dev lintian desktop-file-utils appstream man-db groff-base)

pkgs=("${run_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo -E)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"

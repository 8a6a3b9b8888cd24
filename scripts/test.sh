#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, checks the sources, builds from nothing, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/check-sources.sh
build=${VANTOREL_BUILD_DIR:-build}
scripts/build.sh -DVANTOREL_WERROR=ON
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
if [ -x scripts/extra-tests.sh ]; then scripts/extra-tests.sh; fi

#!/usr/bin/env bash
# Installs what is missing, builds from nothing, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
build=${VANTOREL_BUILD_DIR:-build}
scripts/build.sh
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
if [ -x scripts/extra-tests.sh ]; then scripts/extra-tests.sh; fi

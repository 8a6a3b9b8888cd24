#!/usr/bin/env bash
# Configures and builds into build/ (or $VANTOREL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VANTOREL_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

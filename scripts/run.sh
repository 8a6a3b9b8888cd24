#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds, and starts Vantorel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
scripts/build.sh
build=${VANTOREL_BUILD_DIR:-build}
if [ -x "$build/bin/vantorel" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Vantorel is a desktop program and there is no display (DISPLAY is not set)." >&2
    echo "Start it in a desktop session, or under Xvfb: xvfb-run $build/bin/vantorel" >&2
    exit 1
  fi
  exec "$build/bin/vantorel" "$@"
fi
exec "$build/bin/vantorel-convert" --help

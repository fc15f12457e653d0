#!/usr/bin/env bash
# Installs dependencies, builds everything and runs every test (under a virtual display, since the
# editor and host tests open windows).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR"
cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure --timeout 600 -j "$(quorl_jobs)"

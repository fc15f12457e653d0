#!/usr/bin/env bash
# Installs dependencies, builds everything and runs every test. Tests run on a virtual display,
# since the editor and host tests open windows.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"

run_ctest() {
  local dir="$1"; shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
     ctest --output-on-failure --timeout 900 -j "$(quorl_jobs)" "$@")
}

echo "== release build"
quorl_build "$BUILD_DIR"
run_ctest "$BUILD_DIR"

#!/usr/bin/env bash
# Installs dependencies, builds everything and runs every test; then the whole suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer with the fuzz targets, and the thread-safety test
# under ThreadSanitizer. Tests run on a virtual display, since the editor and host tests open
# windows.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"

echo "== release build"
quorl_build "$BUILD_DIR"
run_ctest "$BUILD_DIR"

bash "$QUORL_ROOT/scripts/test-sanitizers.sh"

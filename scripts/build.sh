#!/usr/bin/env bash
# Installs dependencies, then builds the plug-in, tests, benchmarks and tools.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- "$@"

#!/usr/bin/env bash
# Builds and runs the benchmarks; figures go to out/bench/ (not tracked).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- process_block_bench
out="$QUORL_ROOT/out/bench"
mkdir -p "$out"
"$BUILD_DIR/bench/process_block_bench" "$@" | tee "$out/process-block.txt"
echo "Figures written to $out/process-block.txt"

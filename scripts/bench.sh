#!/usr/bin/env bash
# Builds and runs the benchmarks; figures go to out/bench/ (not tracked).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"
quorl_build "$BUILD_DIR" -- process_block_bench
out="$QUORL_ROOT/out/bench"
mkdir -p "$out"
# Five repetitions of every row, in random order: on a shared machine a slow spell then spreads over
# all rows instead of inflating one row against its floor. Later arguments override these.
"$BUILD_DIR/bench/process_block_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@" \
  | tee "$out/process-block.txt"
echo "Figures written to $out/process-block.txt"

#!/usr/bin/env bash
# Longer fuzzing runs than the test suite's: scripts/fuzz.sh [seconds per target] [target...]
# Uses the address-sanitizer build that scripts/test.sh keeps; findings land in out/fuzz/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"

seconds="${1:-600}"; shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state_fuzzer preset_fuzzer process_fuzzer xml_guard_fuzzer vst3_state_fuzzer lv2_run_fuzzer)

quorl_build "$BUILD_DIR-asan" -DQUORL_SANITIZE=address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORL_BUILD_BENCH=OFF -- "${targets[@]}"

out="$QUORL_ROOT/out/fuzz"
for target in "${targets[@]}"; do
  seeds="$QUORL_ROOT/tests/fuzz/seeds/${target%_fuzzer}"
  dictionary=()
  [ -f "$seeds.dict" ] && dictionary=(-dict="$seeds.dict")
  mkdir -p "$out/$target/corpus"
  (cd "$out/$target" && xvfb-run -a "$BUILD_DIR-asan/tests/fuzz/$target" -max_total_time="$seconds" \
     -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "${dictionary[@]}" corpus "$seeds")
done
echo "Corpora and any crash inputs are in $out"

#!/usr/bin/env bash
# The thread-safety stress test under ThreadSanitizer: any data race fails it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"

echo "== thread sanitizer"
quorl_build "$BUILD_DIR-tsan" -DQUORL_SANITIZE=thread -DQUORL_BUILD_BENCH=OFF -DQUORL_BUILD_TOOLS=OFF -- thread_tests
TSAN_OPTIONS="suppressions=$QUORL_ROOT/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
  run_ctest "$BUILD_DIR-tsan" -R ThreadSafety

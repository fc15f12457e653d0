#!/usr/bin/env bash
# The whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer (clang, with the fuzz
# targets running for a bounded time), then the thread-safety test under ThreadSanitizer. Each
# build keeps its own folder beside the release build.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$QUORL_ROOT/scripts/bootstrap.sh"

echo "== address and undefined-behaviour sanitizers"
quorl_build "$BUILD_DIR-asan" -DQUORL_SANITIZE=address -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORL_BUILD_BENCH=OFF
# intercept_tls_get_addr=0: clang 14's leak checker can crash while it walks the dynamic TLS of a
# thread that is exiting ("Tracer caught signal 11"), failing a run that found nothing.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0" \
LSAN_OPTIONS="suppressions=$QUORL_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_ctest "$BUILD_DIR-asan"

bash "$QUORL_ROOT/scripts/test-threads.sh"

#!/usr/bin/env bash
# Builds the demo and its quit test under ThreadSanitizer (build-tsan) and
# runs the test: Escape and close requests in every phase, from loading to
# the credits. Any ThreadSanitizer report ends the demo with exit code 66 and
# fails the run. ROROZ_STRESS_RUNS and ROROZ_STRESS_SEED pass through to the
# test; add --full to play the whole demo once as well.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dir=build-tsan
jobs=${JOBS:-$(nproc)}
full=0
[ "${1:-}" = --full ] && full=1

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROROZ_TSAN=ON -DROROZ_BUILD_BENCH=OFF
targets=(roroz roroz_traced demo_data_fast demo_quit_test)
[ "$full" = 1 ] && targets+=(demo_script_test tpf)
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

tests='^demo_quit_test$'
[ "$full" = 1 ] && tests='^(demo_quit_test|demo_script_test)$'
# The test environment (tests/e2e/CMakeLists.txt) sets TSAN_OPTIONS:
# suppressions=tests/tsan.supp, halt_on_error=1, exitcode=66,
# second_deadlock_stack=1; the test also fails on any report in the output.
(cd "$dir" && ctest --output-on-failure -R "$tests")

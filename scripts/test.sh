#!/usr/bin/env bash
# Installs the packages, builds from nothing and runs every test, once as a
# normal build and once under AddressSanitizer + UndefinedBehaviorSanitizer,
# then runs every fuzz target briefly on its committed corpus (clang build;
# ROROZ_FUZZ_SECONDS per target, default 10).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
jobs=$(nproc)
for variant in release asan; do
  dir="build-test-$variant"
  rm -rf "$dir"
  extra=()
  [ "$variant" = asan ] && extra=(-DROROZ_SANITIZE=ON -DROROZ_BUILD_BENCH=OFF)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
  cmake --build "$dir" -j "$jobs"
  # The quit stress test plays the demo eight times; it runs in the
  # sanitizer build, where it also checks every quit for leaks and misuse.
  skip=()
  [ "$variant" = release ] && skip=(-E '^demo_quit_test$')
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "${skip[@]}")
done
rm -rf build-test-fuzz
FUZZ_BUILD="$top/build-test-fuzz" FUZZ_JOBS="$jobs" bash scripts/fuzz.sh "${ROROZ_FUZZ_SECONDS:-10}"

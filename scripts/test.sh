#!/usr/bin/env bash
# Installs the packages, builds from nothing and runs every test, once as a
# normal build and once under AddressSanitizer + UndefinedBehaviorSanitizer,
# checks the web build in headless Chromium against the native build
# (tests/web/browser_check.sh), then runs every fuzz target briefly on its
# committed corpus (clang build; ROROZ_FUZZ_SECONDS per target, default 10).
# The web build's libraries come from their cache outside the clone; a cold
# cache first builds them (about 13 minutes on this 2-core machine).
# ROROZ_WEB_CHECKS=0 leaves the web build and its checks out.
#
# The steps overlap where one leaves cores idle: the tests that watch
# programs in real time run one at a time and leave most of a core, so the
# other tests run beside them, and the next builds beside both. Three
# priorities keep each from the other's way: the real-time tests at normal
# priority, the other tests below them (nice 10), the builds beside them at
# the lowest (nice 19), so that a test's threads, handing each frame on to
# each other, are never kept waiting behind a compiler. Every step says when
# it ended; a background step's output is kept in its log and shown in full
# when it fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
jobs=$(nproc)
start=$SECONDS
step_done() {
  echo "== $1 done at $((SECONDS - start)) s"
}

# A background step: its own process group (so that an early end stops all
# of it), the lowest priority, output to a log. Job control is on for that
# one command only, which gives it its own group in this session: a new
# session (setsid) would also be a new scheduling group of the kernel's
# (autogroup), which gets its own share of the cores whatever its nice, so
# the builds would take half the machine from the real-time tests.
background_pids=()
stop_background() {
  local pid
  for pid in "${background_pids[@]}"; do
    kill -- -"$pid" "$pid" 2>/dev/null || true
  done
}
trap stop_background EXIT
start_background() {
  local log=$1
  shift
  set -m
  nice -n 19 "$@" </dev/null >"$log" 2>&1 &
  set +m
  background_pids+=($!)
  background_pid=$!
}
finish_background() {
  local pid=$1 log=$2 name=$3
  if ! wait "$pid"; then
    cat "$log"
    echo "== $name failed (log above: $log)"
    exit 1
  fi
  tail -n 3 "$log"
  step_done "$name"
}

# configure VARIANT: a fresh build directory for it.
configure() {
  local variant=$1 dir="build-test-$1"
  rm -rf "$dir"
  # The release variant leaves out debug information (the same -O2 code,
  # built in much less time). The sanitizer variant builds at -O1 with line
  # tables only, as the sanitizers' own guides advise: its reports still name
  # every function, file and line, and it builds in a third of the time.
  # Both variants are built with clang: it builds the sanitizer variant in
  # well under half gcc's time and the release variant in two thirds of it,
  # which leaves room for the web build and its browser checks. gcc, the
  # compiler of scripts/play.sh, still compiles every installed header and
  # the example in the package check, and the compiler warnings of both are
  # on (-Wall -Wextra).
  local flags="-O2 -DNDEBUG" extra=()
  if [ "$variant" = asan ]; then
    flags="-O1 -g1 -DNDEBUG"
    extra=(-DROROZ_SANITIZE=ON -DROROZ_BUILD_BENCH=OFF)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" "${extra[@]}"
}

# run_tests DIR [CTEST ARGS]: the tests that watch programs in real time
# (those with windows, and those labelled "realtime") one at a time at normal
# priority, their lines marked "[realtime]"; the others beside them on every
# core at a lower priority, taking the time the first leave.
run_tests() {
  local dir=$1
  shift
  local status=0 realtime
  (cd "$dir" && ctest --output-on-failure -L '^realtime$' "$@" 2>&1 | sed -u 's/^/[realtime] /') &
  realtime=$!
  (cd "$dir" && nice -n 10 ctest --output-on-failure -j "$jobs" -LE '^realtime$' "$@") || status=1
  wait "$realtime" || status=1
  return "$status"
}

status=0
configure release
cmake --build build-test-release -j "$jobs"
step_done "release build"

configure asan
start_background build-test-asan.log cmake --build build-test-asan -j "$jobs"
asan_build=$background_pid
# The web engine compiles beside it (its libraries from their cache, built
# there when missing).
web_checks=${ROROZ_WEB_CHECKS:-1}
if [ "$web_checks" = 1 ]; then
  start_background build-test-web-engine.log bash scripts/web.sh --engine
  web_engine=$background_pid
fi
# The quit stress test plays the demo eight times; it runs in the
# sanitizer build, where it also checks every quit for leaks and misuse.
run_tests build-test-release -E '^demo_quit_test$' || status=1
step_done "release tests"
# The installed package as a demo maker uses it: headers, example, a run.
bash scripts/package_check.sh build-test-release || status=1
step_done "package check"
if [ "$web_checks" = 1 ]; then
  finish_background "$web_engine" build-test-web-engine.log "web engine build"
  # In the foreground, with only the sanitizer build beside them: the
  # browser's real-time page gets the cores it needs, and no real-time test
  # of the engine runs while Chromium does.
  bash tests/web/browser_check.sh build-test-release || status=1
  step_done "browser checks"
fi
finish_background "$asan_build" build-test-asan.log "asan build"

rm -rf build-test-fuzz
export FUZZ_BUILD="$top/build-test-fuzz" FUZZ_JOBS="$jobs"
start_background build-test-fuzz.log env FUZZ_STEP=build bash scripts/fuzz.sh 0
fuzz_build=$background_pid
run_tests build-test-asan || status=1
step_done "asan tests"
finish_background "$fuzz_build" build-test-fuzz.log "fuzz build"

FUZZ_STEP=run bash scripts/fuzz.sh "${ROROZ_FUZZ_SECONDS:-10}" || status=1
step_done "fuzz runs"
exit "$status"

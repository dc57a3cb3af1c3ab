#!/usr/bin/env bash
# Runs the libFuzzer targets: scripts/fuzz.sh SECONDS [TARGET...]
# Builds the fuzz build (clang, build-fuzz/) and runs each target (all when
# none is named) for SECONDS on a scratch copy of its committed corpus, with
# its dictionary; new inputs and crash files stay in the scratch directory
# (FUZZ_WORK, default build-fuzz/work). Prints executions, coverage and
# findings per target; exits non-zero when any target found a crash, a
# timeout (an input over 2 s), a leak or ran out of memory.
# FUZZ_STEP=build only builds the targets; FUZZ_STEP=run only runs them,
# built before.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
all=(datafile lwo lws mdd picture sound actions lwprep rocket track editor_stream manifest)
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]   targets: ${all[*]}" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
build="${FUZZ_BUILD:-$top/build-fuzz}"
work="${FUZZ_WORK:-$build/work}"
jobs="${FUZZ_JOBS:-2}"
step="${FUZZ_STEP:-all}"

# -O1 with line tables, as libFuzzer's guide builds: fast to build, and the
# reports still name functions, files and lines.
fuzz_flags="-O1 -gline-tables-only -DNDEBUG"
if [ "$step" != run ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DROROZ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$fuzz_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$fuzz_flags" >/dev/null || exit 1
  cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null || exit 1
  [ "$step" = build ] && exit 0
fi

export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
# An allocation the system cannot give fails (returns null) as it would
# without the sanitizer; readers must cope with that.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_AUDIODRIVER=dummy
# libFuzzer's own limits: 2048 MB of memory, which also caps any single
# allocation, and 2 s per input. No reader may need more for any input.
# The targets run FUZZ_JOBS at a time, each on its own scratch copy; the
# table below comes in the order of the targets once all have ended.
run_target() {
  local target=$1 dir="$work/$1"
  local dict=()
  [ -f "$top/tests/fuzz/dict/$target.dict" ] && dict=(-dict="$top/tests/fuzz/dict/$target.dict")
  "$build/tests/fuzz/fuzz_$target" "$dir/corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=2 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    >"$dir/log" 2>&1
  echo $? >"$dir/rc"
}
for target in "${targets[@]}"; do
  dir="$work/$target"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp "$top/tests/fuzz/corpus/$target/"* "$dir/corpus/" 2>/dev/null
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$target" &
done
wait

failed=0
printf '%-13s %12s %8s %8s %7s %s\n' target executions cov ft corpus result
for target in "${targets[@]}"; do
  dir="$work/$target"
  rc=$(cat "$dir/rc" 2>/dev/null || echo 1)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' | tail -1)
  last=$(grep -E '^#[0-9]+' "$dir/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*$')
  corpus=$(ls "$dir/corpus" | wc -l)
  findings=$(ls "$dir/findings" | wc -l)
  result=ok
  if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
    result="FOUND $(ls "$dir/findings" | tr '\n' ' ')(log: $dir/log)"
    failed=1
  fi
  printf '%-13s %12s %8s %8s %7s %s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$result"
done
exit $failed

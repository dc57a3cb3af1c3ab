#!/usr/bin/env bash
# Plays the fast demo once under valgrind's memcheck, in its own X server
# with the dummy sound driver, and fails unless memcheck reports no error and
# nothing definitely lost. Builds build-valgrind (RelWithDebInfo, no
# sanitizers) unless BUILD names a build directory that has roroz and the
# fast data file. tests/valgrind.supp names what system libraries (Mesa's
# software rasterizer, X11, SDL) keep or do that is not ours.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dir=${BUILD:-build-valgrind}
if [ -z "${BUILD:-}" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROROZ_BUILD_TESTS=OFF -DROROZ_BUILD_BENCH=OFF
  cmake --build "$dir" -j "$(nproc)" --target roroz demo_data_fast
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir/fast/A.DAT" "$work/"
log="$top/$dir/valgrind.log"
cd "$work"
status=0
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 640x480x24" \
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --track-origins=no --num-callers=30 \
    --suppressions="$top/tests/valgrind.supp" --log-file="$log" \
    "$top/$dir/roroz" || status=$?
grep -E 'ERROR SUMMARY|definitely lost' "$log" || true
echo "memcheck log: $log (exit code $status)"
exit "$status"

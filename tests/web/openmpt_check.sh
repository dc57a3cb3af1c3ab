#!/usr/bin/env bash
# Checks the WebAssembly libopenmpt that scripts/web.sh builds: the probe
# (openmpt_probe.cpp) is built with em++ against it and run under node, and
# built natively against Debian's libopenmpt; both render the sound tests'
# modules (and any MODULE given) and must print the same checksums.
#
#   bash tests/web/openmpt_check.sh [MODULE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
eval "$(bash "$root/scripts/web.sh" --libs)"
work=$(mktemp -d "${TMPDIR:-/tmp}/roroz-openmpt-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

low() { nice -n 19 "$@"; }
low g++ -O2 -std=c++20 -I"$root/tests/sound" "$root/tests/web/write_test_modules.cpp" \
    "$root/tests/sound/sound_fixtures.cpp" -lsndfile -o "$work/write_test_modules"
"$work/write_test_modules" "$work"
# shellcheck disable=SC2046
low g++ -O2 -std=c++20 "$root/tests/web/openmpt_probe.cpp" $(pkg-config --cflags --libs libopenmpt) \
    -o "$work/probe"
# NODERAWFS: the program reads the host's files through node.
low em++ -O2 -fexceptions -std=c++20 -I"$ROROZ_WEB_LIBOPENMPT/include" "$root/tests/web/openmpt_probe.cpp" \
    "$ROROZ_WEB_LIBOPENMPT/lib/libopenmpt.a" -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -o "$work/probe.js"

status=0
for module in "$work/slow.mod" "$work/fast.mod" "$@"; do
    native=$("$work/probe" "$module" 2 48000)
    # Node's own fetch cannot read the .wasm file beside the program.
    web=$(node --no-experimental-fetch "$work/probe.js" "$module" 2 48000)
    basename "$module"
    echo "  native: $native"
    echo "  web:    $web"
    if [ "$native" != "$web" ]; then
        echo "  DIFFERENT"
        status=1
    fi
done
exit "$status"

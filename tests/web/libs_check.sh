#!/usr/bin/env bash
# Checks the WebAssembly libraries scripts/web.sh builds: each probe
# (tests/web/*_probe.cpp) is built with em++ against the cached library and
# run under node, and built natively against Debian's library; both must print
# the same for every input:
#   openmpt_probe   2 seconds at 48 kHz of the sound tests' modules and of
#                   each MODULE given
#   bzip2_probe     those modules packed by bzip2 -9 and -1
#   tinyxml2_probe  a sync editor document written here
#   sdl2_probe      SDL's version and 500 user events through its queue
#   sndfile_probe   WAV files (8-, 16-, 24-, 32-bit, float, ADPCM; mono and
#                   stereo) read from memory as float frames
#   jpeg_probe      JPEG files (baseline 4:2:0, 4:2:2, 4:4:4, progressive,
#                   grey, restart markers) decoded as the engine does
#
#   bash tests/web/libs_check.sh [MODULE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# Through a variable, so a failing web.sh stops the check (eval "$(...)" would not).
libs=$(bash "$root/scripts/web.sh" --libs)
eval "$libs"
work=$(mktemp -d "${TMPDIR:-/tmp}/roroz-libs-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

low() { nice -n 19 "$@"; }

# probe NAME NATIVE_FLAGS... -- WEB_FLAGS...: builds NAME_probe.cpp both ways.
probe() {
    local name=$1 native=()
    shift
    while [ "$1" != "--" ]; do native+=("$1"); shift; done
    shift
    local src=$root/tests/web/${name}_probe.cpp
    low g++ -O2 -std=c++20 "$src" "${native[@]}" -o "$work/$name"
    # NODERAWFS: the program reads the host's files through node.
    low em++ -O2 -fexceptions -std=c++20 "$src" "$@" -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -o "$work/$name.js"
}

# compare NAME ARG...: runs both builds of probe NAME on ARG...
status=0
compare() {
    local name=$1 native web
    shift
    echo "$name $(basename "$1") ${*:2}"
    native=$("$work/$name" "$@") || { echo "  native probe failed"; status=1; return; }
    # Node's own fetch cannot read the .wasm file beside the program.
    web=$(node --no-experimental-fetch "$work/$name.js" "$@") || { echo "  web probe failed"; status=1; return; }
    echo "  native: $native"
    echo "  web:    $web"
    if [ "$native" != "$web" ]; then
        echo "  DIFFERENT"
        status=1
    fi
}

# shellcheck disable=SC2046
probe openmpt $(pkg-config --cflags --libs libopenmpt) -- \
    -I"$ROROZ_WEB_LIBOPENMPT/include" "$ROROZ_WEB_LIBOPENMPT/lib/libopenmpt.a"
probe bzip2 -lbz2 -- -I"$ROROZ_WEB_BZIP2/include" "$ROROZ_WEB_BZIP2/lib/libbz2.a"
# shellcheck disable=SC2046
probe tinyxml2 $(pkg-config --cflags --libs tinyxml2) -- \
    -I"$ROROZ_WEB_TINYXML2/include" "$ROROZ_WEB_TINYXML2/lib/libtinyxml2.a"
# shellcheck disable=SC2046
probe sdl2 $(pkg-config --cflags --libs sdl2) -- \
    -I"$ROROZ_WEB_SDL2/include/SDL2" "$ROROZ_WEB_SDL2/lib/libSDL2.a"
probe sndfile -lsndfile -- -I"$ROROZ_WEB_SNDFILE/include" "$ROROZ_WEB_SNDFILE/lib/libsndfile.a"
probe jpeg -ljpeg -- -I"$ROROZ_WEB_JPEG/include" "$ROROZ_WEB_JPEG/lib/libjpeg.a"

low g++ -O2 -std=c++20 -I"$root/tests/sound" "$root/tests/web/write_test_modules.cpp" \
    "$root/tests/sound/sound_fixtures.cpp" -lsndfile -o "$work/write_test_modules"
"$work/write_test_modules" "$work"
modules=("$work/slow.mod" "$work/fast.mod" "$@")
for module in "${modules[@]}"; do
    compare openmpt "$module" 2 48000
done

for module in "${modules[@]}"; do
    for level in 9 1; do
        packed=$work/$(basename "$module").$level.bz2
        bzip2 -"$level" -c "$module" >"$packed"
        compare bzip2 "$packed"
    done
done

# A document like the sync editor's: tracks of keys, escaped characters,
# a comment and text in several scripts.
doc=$work/sync.rocket
{
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<!-- written by libs_check.sh -->'
    echo '<rootElement>'
    echo '  <tracks rows="10000" startRow="0" endRow="9999" highlightRowStep="8">'
    for t in 0 1 2 3 4 5 6 7; do
        echo "    <track name=\"part$t:value &amp; &lt;more&gt;\" folded=\"0\" color=\"ff80$t$t$t$t\">"
        for k in $(seq 0 37 2000); do
            echo "      <key row=\"$k\" value=\"$((k * (t + 1))).$((k % 7))25\" interpolation=\"$((k % 4))\"/>"
        done
        echo '    </track>'
    done
    echo '  </tracks>'
    echo '  <notes>Grüße, 日本語, ελληνικά &quot;quoted&quot;</notes>'
    echo '</rootElement>'
} >"$doc"
compare tinyxml2 "$doc"
compare sdl2 500

# generated WRITER PROBE FLAGS...: builds tests/web/WRITER.cpp natively with
# FLAGS, runs it into a folder of its own and compares probe PROBE on each
# file it wrote (it prints their paths).
generated() {
    local writer=$1 name=$2 listed files file
    shift 2
    low g++ -O2 -std=c++20 "$root/tests/web/$writer.cpp" "$@" -o "$work/$writer"
    mkdir "$work/$writer.out"
    listed=$("$work/$writer" "$work/$writer.out") || { echo "$writer failed"; status=1; return; }
    mapfile -t files <<<"$listed"
    for file in "${files[@]}"; do
        compare "$name" "$file"
    done
}

# Sound files and pictures written by the native libraries.
generated write_test_samples sndfile -I"$root/tests/sound" "$root/tests/sound/sound_fixtures.cpp" -lsndfile
generated write_test_jpegs jpeg -ljpeg
exit "$status"

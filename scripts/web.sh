#!/usr/bin/env bash
# Builds the demo for web browsers (WebAssembly, emscripten).
#
# Installs the toolchain, builds the libraries Debian has no WebAssembly
# package of into a cache outside the clone keyed by each library's version
# (a second run reuses it, a fresh machine builds it from the Debian source
# package), then the engine, and writes the site build-web/.
#
#   bash scripts/web.sh [--native DIR]   build-web/ (see the usage below)
#   bash scripts/web.sh --engine   only the libraries and the engine, in
#                                build-web-cmake/ (no native build needed)
#   bash scripts/web.sh --libs   prints, for eval, the environment programs
#                                built with em++ need (NODE_PATH) and the
#                                libraries' folders (ROROZ_WEB_LIBOPENMPT,
#                                ROROZ_WEB_BZIP2, ROROZ_WEB_TINYXML2,
#                                ROROZ_WEB_SDL2, ROROZ_WEB_SNDFILE,
#                                ROROZ_WEB_JPEG)
#
#   ROROZ_WEB_CACHE  the cache (default ${XDG_CACHE_HOME:-$HOME/.cache}/roroz-web)
#   ROROZ_WEB_JOBS   parallel compiles (default 2)
set -euo pipefail

cache=${ROROZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/roroz-web}
jobs=${ROROZ_WEB_JOBS:-2}
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

# Scratch folders, removed on exit however the script ends.
work_dirs=()
trap 'rm -rf "${work_dirs[@]}"' EXIT
# Sets the caller's `work` to a new scratch folder.
make_work_dir() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/roroz-web-$1.XXXXXX")
    work_dirs+=("$work")
}

# Every compile runs at the lowest priority: the machine is shared.
low() { nice -n 19 "$@"; }

# emscripten builds everything; libstb-dev gives the Vorbis decoder
# libopenmpt uses in place of libvorbis; dpkg-dev unpacks source packages;
# SDL builds with CMake and Ninja.
web_packages=(emscripten libstb-dev dpkg-dev cmake ninja-build)

install_packages() {
    local missing=() p
    for p in "${web_packages[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    "${sudo[@]}" apt-get update >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >&2
}

# The machine's node is not Debian's: point it at the folder where Debian
# installs the JavaScript modules emscripten's tools load (acorn and others).
set_node_path() {
    local acorn
    # awk reads the whole list: grep -m1 would stop dpkg with SIGPIPE, which
    # pipefail makes a failure whenever dpkg had more to write.
    acorn=$(dpkg -L node-acorn | awk '/\/acorn$/ && !found {print; found = 1}')
    export NODE_PATH=${acorn%/acorn}
}

# The source of Debian binary package BIN: the installed version (native and
# web builds then share the source), else the candidate. Sets `bin_version`,
# `src_package` and `src_version`.
debian_source() {
    local bin=$1 info source
    info=$(dpkg-query -W -f='${db:Status-Abbrev}|${Version}|${source:Package}|${source:Version}' "$bin" 2>/dev/null || true)
    if [[ $info == ii* ]]; then
        IFS='|' read -r _ bin_version src_package src_version <<<"$info"
        return
    fi
    bin_version=$(apt-cache policy "$bin" | awk '/Candidate:/ {print $2}')
    if [ -z "$bin_version" ] || [ "$bin_version" = "(none)" ]; then
        echo "web.sh: no version of $bin in apt" >&2
        return 1
    fi
    # "Source: NAME" or, for a rebuild, "Source: NAME (VERSION)".
    source=$(apt-cache show "$bin=$bin_version" | awk -F': ' '/^Source:/ {print $2; exit}')
    src_package=${source%% *}
    src_package=${src_package:-$bin}
    src_version=$bin_version
    if [[ $source == *"("*")" ]]; then src_version=${source#*(}; src_version=${src_version%)}; fi
}

# Unpacks the source of binary package BIN (as debian_source found it) into
# DIR/src. A private sources list with a deb-src line for the archive BIN
# comes from is handed to apt with -o options, so /etc/apt stays as it is.
fetch_source() {
    local bin=$1 dir=$2 line uri suite component
    line=$(apt-cache madison "$bin" | awk -F'|' -v v="$bin_version" '{gsub(/ /, "", $2)} $2 == v {print $3; exit}')
    read -r uri suite _ <<<"$line"
    [ -n "$uri" ] || { echo "web.sh: no archive has $bin $bin_version" >&2; return 1; }
    component=${suite#*/}
    suite=${suite%%/*}
    [ "$component" != "$suite" ] || component=main
    # One index per archive and run, shared by the libraries from it.
    if [ -z "${apt_dir:-}" ]; then
        local work
        make_work_dir apt
        apt_dir=$work
    fi
    local index
    index=$apt_dir/$(echo "$uri $suite $component" | md5sum | cut -c1-16)
    local apt=(apt-get -q -o Dir::Etc::SourceList="$index/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$index/lists" -o APT::Sandbox::User="$(id -un)")
    if [ ! -f "$index/updated" ]; then
        mkdir -p "$index/lists/partial"
        echo "deb-src $uri $suite $component" >"$index/sources.list"
        "${apt[@]}" update >&2
        touch "$index/updated"
    fi
    mkdir -p "$dir/download"
    (cd "$dir/download" && "${apt[@]}" source --download-only "$src_package=$src_version" >/dev/null)
    low dpkg-source -x "$dir/download/${src_package}_${src_version#*:}.dsc" "$dir/src" >/dev/null
}

# Builds library NAME from the Debian source of binary package BIN unless the
# cache holds it, built the same way: RECIPE names the flags, so changing them
# rebuilds it. BUILD is called in the unpacked source with the folder to
# install into (lib/ and include/ made) and a scratch folder. Sets `prefix`.
cached_build() {
    local name=$1 bin=$2 build=$3 recipe=$4 work bin_version src_package src_version
    debian_source "$bin"
    # Without the epoch (libjpeg-turbo's "1:"): no colon in the folder's name.
    prefix="$cache/$name-${src_version#*:}"
    recipe="$name $src_version: $recipe"
    if [ "$(cat "$prefix/recipe" 2>/dev/null)" = "$recipe" ]; then
        return
    fi
    make_work_dir "$name"
    echo "web.sh: building $name $src_version into $prefix" >&2
    fetch_source "$bin" "$work"
    mkdir -p "$work/prefix/lib" "$work/prefix/include" "$work/scratch"
    (cd "$work/src" && "$build" "$work/prefix" "$work/scratch")
    echo "$recipe" >"$work/prefix/recipe"
    # Into place in one step: an interrupted build leaves no half cache.
    mkdir -p "$cache"
    rm -rf "$prefix"
    mv "$work/prefix" "$prefix"
}

# Compiles C and C++ files with emcc in parallel. Arguments: the object
# folder, then the flags up to "--", then the sources. Objects are named after
# the source's path, so two files of the same name do not clash.
compile_all() {
    local out=$1 flags=()
    shift
    while [ "$1" != "--" ]; do flags+=("$1"); shift; done
    shift
    mkdir -p "$out"
    printf '%s\n' "$@" | low xargs -P "$jobs" -I{} sh -c \
        'out=$1 src=$2; shift 2; obj=$(printf %s "$src" | tr / _); exec "$@" -c "$src" -o "$out/${obj%.*}.o"' \
        sh "$out" {} "${flags[@]}"
}

# The flags the libraries are built with; the engine's build links with the
# same (exceptions are caught by libopenmpt's C API, so they must work).
# Each library is a static one with its headers: CACHE/NAME-VERSION/lib and
# CACHE/NAME-VERSION/include.
web_cflags=(-O2 -fexceptions)

# libopenmpt's C API. Without zlib and mpg123 (no WebAssembly build of them
# here): J2B modules and MP3-compressed samples do not load. Vorbis samples
# (MO3, OpenMPT's OGG samples) are decoded by stb_vorbis from libstb-dev:
# libopenmpt includes <stb_vorbis/stb_vorbis.c> (its BuildSettings.h makes
# that the declarations only) and uses only the push API.
openmpt_flags=("${web_cflags[@]}" -DSTB_VORBIS_NO_PULLDATA_API -I/usr/include/stb)
openmpt_cxxflags=(-std=c++17 -fvisibility=hidden -DLIBOPENMPT_BUILD -DMPT_WITH_STBVORBIS)
build_libopenmpt() {
    local stage=$1 scratch=$2 sources=() defs
    # The sources of the library (not openmpt123, the examples or the tests).
    mapfile -t sources < <(awk '/^MPT_FILES_(SRC_MPT|SRC_OPENMPT|COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP) \+= .*\.cpp$/ {print $3}
                                /^libopenmpt_la_SOURCES \+= .*\.cpp$/ {print $3}' Makefile.am)
    [ "${#sources[@]}" -gt 100 ] || { echo "web.sh: libopenmpt's source list not found in Makefile.am" >&2; return 1; }
    # Debian ships stb_vorbis.c as stb/stb_vorbis.h.
    mkdir -p "$scratch/stb/stb_vorbis"
    echo '#include <stb_vorbis.h>' >"$scratch/stb/stb_vorbis/stb_vorbis.c"
    # The version strings configure would define.
    defs=$(sed -n 's/^AC_DEFINE(\[\(MPT_SVN[A-Z]*\|MPT_PACKAGE\)\], \[\([^]]*\)\].*/-D\1=\2/p' configure.ac)
    # shellcheck disable=SC2206
    local cxx=(em++ "${openmpt_flags[@]}" "${openmpt_cxxflags[@]}" $defs -I"$scratch/stb"
               -Ibuild/svn_version -I. -Isrc -Icommon)
    compile_all "$scratch/obj" "${cxx[@]}" -- "${sources[@]}"
    low emcc "${openmpt_flags[@]}" -x c -c "$scratch/stb/stb_vorbis/stb_vorbis.c" -o "$scratch/obj/stb_vorbis.o"
    low emar rcs "$stage/lib/libopenmpt.a" "$scratch"/obj/*.o
    # The headers Debian's libopenmpt-dev installs.
    mkdir -p "$stage/include/libopenmpt"
    cp libopenmpt/libopenmpt{,_config,_version,_ext,_stream_callbacks_buffer,_stream_callbacks_fd,_stream_callbacks_file}.h \
       libopenmpt/libopenmpt{,_ext}.hpp "$stage/include/libopenmpt/"
}

# libbz2 (the data file's packed entries): the library's files of bzip2's
# Makefile, without the programs.
build_bzip2() {
    local stage=$1 scratch=$2
    compile_all "$scratch/obj" emcc "${web_cflags[@]}" -D_FILE_OFFSET_BITS=64 -- \
        blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c
    low emar rcs "$stage/lib/libbz2.a" "$scratch"/obj/*.o
    cp bzlib.h "$stage/include/"
}

# tinyxml2 (the sync editor's documents): one source file.
build_tinyxml2() {
    local stage=$1 scratch=$2
    compile_all "$scratch/obj" em++ "${web_cflags[@]}" -std=c++17 -- tinyxml2.cpp
    low emar rcs "$stage/lib/libtinyxml2.a" "$scratch"/obj/*.o
    cp tinyxml2.h "$stage/include/"
}

# SDL2 (window, events, sound): Debian's emscripten has no SDL2 of its own
# (SDL2 is one of emscripten's ports, which it would download). SDL's CMake
# build knows emscripten; static, without its tests.
sdl2_options=(-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
build_sdl2() {
    local stage=$1 scratch=$2
    low emcmake cmake -S . -B "$scratch/build" -G Ninja "${sdl2_options[@]}" -DCMAKE_INSTALL_PREFIX="$stage" >&2
    low cmake --build "$scratch/build" -j "$jobs" >&2
    cmake --install "$scratch/build" >&2
}

# The CMake builds' configure checks run their test programs (type sizes
# among them) under node; the machine's node cannot load the .wasm file
# beside the program with its own fetch, and a check that fails to run
# gives a wrong answer (libjpeg-turbo then finds a 9-byte size_t).
emcmake_options=("-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch")

# libsndfile (the demo's WAV samples, read from memory): static, without the
# external codec libraries (no WebAssembly build of them here), so FLAC,
# Ogg/Vorbis, Opus and MP3 files do not open; WAV, AIFF, AU and the other
# formats libsndfile reads itself do. No programs, tests or examples.
sndfile_options=("${emcmake_options[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF
                 -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF
                 -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=OFF)
build_sndfile() {
    local stage=$1 scratch=$2
    low emcmake cmake -S . -B "$scratch/build" -G Ninja "${sndfile_options[@]}" -DCMAKE_INSTALL_PREFIX="$stage" >&2
    low cmake --build "$scratch/build" -j "$jobs" >&2
    cmake --install "$scratch/build" >&2
    rm -rf "$stage/share"  # its documentation
}

# libjpeg-turbo (the JPEG pictures) with the libjpeg 6.2 API: static, in
# plain C (its SIMD code is x86 and Arm assembly). Its install would want the
# programs as well, so only the library is built and its headers copied.
jpeg_options=("${emcmake_options[@]}" -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
              -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_JPEG7=OFF)
build_jpeg() {
    local stage=$1 scratch=$2
    low emcmake cmake -S . -B "$scratch/build" -G Ninja "${jpeg_options[@]}" >&2
    low cmake --build "$scratch/build" -j "$jobs" --target jpeg-static >&2
    cp "$scratch/build/libjpeg.a" "$stage/lib/"
    cp jpeglib.h jerror.h jmorecfg.h "$scratch/build/jconfig.h" "$stage/include/"
}

usage="usage: bash scripts/web.sh [--native DIR] | --engine | --libs
  (no option)   builds the demo for web browsers into build-web/: index.html,
                roroz.js, roroz.wasm and the data files A.DAT, fast/A.DAT and
                sync/A.DAT (made by the native build in DIR, default build/,
                configured and built here unless --native names one)
  --engine      builds only the libraries and the engine (build-web-cmake/);
                a later run without it finds the engine built
  --libs        prints, for eval, NODE_PATH and the ROROZ_WEB_* library folders"
mode=site
native=
while [ $# -gt 0 ]; do
    case $1 in
        --libs) mode=libs ;;
        --engine) mode=engine ;;
        --native) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; native=$2; shift ;;
        -h|--help) echo "$usage"; exit 0 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done

# Each library's folder, exported here and printed for eval.
publish() {
    export "$1=$2"
    echo "export $1=$(printf %q "$2")"
}
libraries() {
    install_packages
    set_node_path
    echo "export NODE_PATH=$(printf %q "$NODE_PATH")"
    cached_build libopenmpt libopenmpt-dev build_libopenmpt "${openmpt_flags[*]}; C++: ${openmpt_cxxflags[*]}" >&2
    publish ROROZ_WEB_LIBOPENMPT "$prefix"
    cached_build bzip2 libbz2-dev build_bzip2 "${web_cflags[*]} -D_FILE_OFFSET_BITS=64" >&2
    publish ROROZ_WEB_BZIP2 "$prefix"
    cached_build tinyxml2 libtinyxml2-dev build_tinyxml2 "${web_cflags[*]} -std=c++17" >&2
    publish ROROZ_WEB_TINYXML2 "$prefix"
    cached_build sdl2 libsdl2-dev build_sdl2 "${sdl2_options[*]}" >&2
    publish ROROZ_WEB_SDL2 "$prefix"
    cached_build sndfile libsndfile1-dev build_sndfile "${sndfile_options[*]}" >&2
    publish ROROZ_WEB_SNDFILE "$prefix"
    cached_build jpeg libjpeg62-turbo-dev build_jpeg "${jpeg_options[*]}" >&2
    publish ROROZ_WEB_JPEG "$prefix"
}

if [ "$mode" = libs ]; then
    libraries
    exit 0
fi

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
started=$SECONDS
libraries >/dev/null
echo "web.sh: libraries ready after $((SECONDS - started)) s" >&2

# The engine and the demo, with the libraries above (cmake/RorozWeb.cmake).
low emcmake cmake -S . -B build-web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release "${emcmake_options[@]}" >&2
low cmake --build build-web-cmake -j "$jobs" --target roroz >&2
if [ "$mode" = engine ]; then
    echo "web.sh: build-web-cmake/roroz.js ready after $((SECONDS - started)) s" >&2
    exit 0
fi
# The data files come from the native content generator.
if [ -z "$native" ]; then
    native=build
    bash scripts/install-deps.sh
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DROROZ_BUILD_TESTS=OFF -DROROZ_BUILD_BENCH=OFF >&2
fi
cmake --build "$native" -j "$jobs" --target demo_data demo_data_fast demo_data_sync >&2

# The site, put in place whole.
rm -rf build-web.part
mkdir -p build-web.part/fast build-web.part/sync
cp app/web/index.html build-web-cmake/roroz.js build-web-cmake/roroz.wasm build-web.part/
cp "$native/A.DAT" build-web.part/
cp "$native/fast/A.DAT" build-web.part/fast/
cp "$native/sync/A.DAT" build-web.part/sync/
rm -rf build-web
mv build-web.part build-web
echo "web.sh: build-web/ ready after $((SECONDS - started)) s; serve it with python3 -m http.server -d build-web" >&2

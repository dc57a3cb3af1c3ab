#!/usr/bin/env bash
# Builds the demo for web browsers (WebAssembly, emscripten).
#
# So far this installs the toolchain and builds the libraries Debian has no
# WebAssembly package of, into a cache outside the clone keyed by each
# library's version: a second run reuses it, a fresh machine builds it from
# the Debian source package.
#
#   bash scripts/web.sh --libs   prints, for eval, the environment programs
#                                built with em++ need (NODE_PATH) and the
#                                libraries' folders (ROROZ_WEB_LIBOPENMPT)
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
# libopenmpt uses in place of libvorbis; dpkg-dev unpacks source packages.
web_packages=(emscripten libstb-dev dpkg-dev)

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
    acorn=$(dpkg -L node-acorn | grep -m1 '/acorn$')
    export NODE_PATH=${acorn%/acorn}
}

# The Debian version of a binary package: the installed one (so native and
# web builds use the same source), else the candidate.
debian_version() {
    local v
    v=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true)
    [ -n "$v" ] || v=$(apt-cache policy "$1" | awk '/Candidate:/ {print $2}')
    if [ -z "$v" ] || [ "$v" = "(none)" ]; then
        echo "web.sh: no version of $1 in apt" >&2
        return 1
    fi
    echo "$v"
}

# Unpacks source package SRC at VERSION (the source of binary package BIN)
# into DIR/src. A private sources list with a deb-src line for the archive
# BIN comes from is handed to apt with -o options, so /etc/apt stays as it is.
fetch_source() {
    local bin=$1 src=$2 version=$3 dir=$4 line uri suite component
    line=$(apt-cache madison "$bin" | awk -F'|' -v v="$version" '{gsub(/ /, "", $2)} $2 == v {print $3; exit}')
    read -r uri suite _ <<<"$line"
    [ -n "$uri" ] || { echo "web.sh: no archive has $bin $version" >&2; return 1; }
    component=${suite#*/}
    suite=${suite%%/*}
    [ "$component" != "$suite" ] || component=main
    mkdir -p "$dir/apt/lists/partial" "$dir/download"
    echo "deb-src $uri $suite $component" >"$dir/apt/sources.list"
    local apt=(apt-get -q -o Dir::Etc::SourceList="$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$dir/apt/lists" -o APT::Sandbox::User="$(id -un)")
    "${apt[@]}" update >&2
    (cd "$dir/download" && "${apt[@]}" source --download-only "$src=$version" >/dev/null)
    low dpkg-source -x "$dir/download/${src}_${version#*:}.dsc" "$dir/src" >/dev/null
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
web_cflags=(-O2 -fexceptions)

# libopenmpt's C API as a static library, built with emcc from Debian's
# source package. Without zlib and mpg123 (no WebAssembly build of them here):
# J2B modules and MP3-compressed samples do not load. Vorbis samples (MO3,
# OpenMPT's OGG samples) are decoded by stb_vorbis from libstb-dev.
# Sets `libopenmpt` to the folder (include/, lib/).
build_libopenmpt() {
    local version prefix work
    version=$(debian_version libopenmpt-dev)
    prefix="$cache/libopenmpt-$version"
    # libopenmpt includes <stb_vorbis/stb_vorbis.c> (its BuildSettings.h
    # makes that the declarations only); only the push API is used.
    local stb=(-DSTB_VORBIS_NO_PULLDATA_API -I/usr/include/stb)
    local flags=("${web_cflags[@]}" "${stb[@]}")
    local cxxflags=(-std=c++17 -fvisibility=hidden -DLIBOPENMPT_BUILD -DMPT_WITH_STBVORBIS)
    # Changing how it is built rebuilds it: the recipe is kept beside it.
    local recipe="libopenmpt $version: ${flags[*]}; C++: ${cxxflags[*]}"
    if [ -f "$prefix/lib/libopenmpt.a" ] && [ "$(cat "$prefix/recipe" 2>/dev/null)" = "$recipe" ]; then
        libopenmpt=$prefix
        return
    fi
    make_work_dir libopenmpt
    echo "web.sh: building libopenmpt $version into $prefix" >&2
    fetch_source libopenmpt-dev libopenmpt "$version" "$work"
    local s=$work/src
    # The sources of the library (not openmpt123, the examples or the tests).
    local sources=()
    mapfile -t sources < <(awk '/^MPT_FILES_(SRC_MPT|SRC_OPENMPT|COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP) \+= .*\.cpp$/ {print $3}
                                /^libopenmpt_la_SOURCES \+= .*\.cpp$/ {print $3}' "$s/Makefile.am")
    [ "${#sources[@]}" -gt 100 ] || { echo "web.sh: libopenmpt's source list not found in Makefile.am" >&2; return 1; }
    # Debian ships stb_vorbis.c as stb/stb_vorbis.h.
    mkdir -p "$work/stb/stb_vorbis"
    echo '#include <stb_vorbis.h>' >"$work/stb/stb_vorbis/stb_vorbis.c"
    # The version strings configure would define.
    local defs
    defs=$(sed -n 's/^AC_DEFINE(\[\(MPT_SVN[A-Z]*\|MPT_PACKAGE\)\], \[\([^]]*\)\].*/-D\1=\2/p' "$s/configure.ac")
    # shellcheck disable=SC2206
    local cxx=(em++ "${flags[@]}" "${cxxflags[@]}" $defs -I"$work/stb"
               -I"$s/build/svn_version" -I"$s" -I"$s/src" -I"$s/common")
    (cd "$s" && compile_all "$work/obj" "${cxx[@]}" -- "${sources[@]}")
    low emcc "${flags[@]}" -x c -c "$work/stb/stb_vorbis/stb_vorbis.c" -o "$work/obj/stb_vorbis.o"
    local stage=$work/prefix
    mkdir -p "$stage/lib" "$stage/include/libopenmpt"
    low emar rcs "$stage/lib/libopenmpt.a" "$work"/obj/*.o
    # The headers Debian's libopenmpt-dev installs.
    cp "$s"/libopenmpt/libopenmpt{,_config,_version,_ext,_stream_callbacks_buffer,_stream_callbacks_fd,_stream_callbacks_file}.h \
       "$s"/libopenmpt/libopenmpt{,_ext}.hpp "$stage/include/libopenmpt/"
    echo "$recipe" >"$stage/recipe"
    # Into place in one step: an interrupted build leaves no half cache.
    mkdir -p "$cache"
    rm -rf "$prefix"
    mv "$stage" "$prefix"
    libopenmpt=$prefix
}

case "${1:-}" in
    --libs) ;;
    *) echo "usage: bash scripts/web.sh --libs (the rest of the web build is to come)" >&2; exit 2 ;;
esac
install_packages
set_node_path
build_libopenmpt >&2
printf 'export NODE_PATH=%q\nexport ROROZ_WEB_LIBOPENMPT=%q\n' "$NODE_PATH" "$libopenmpt"

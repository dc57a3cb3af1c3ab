#!/usr/bin/env bash
# Checks the installed engine as a demo maker uses it. Installs BUILD_DIR
# into a temporary prefix, then: the package names nothing of the source
# tree or the build; the libraries and the tools hold no demo code; every installed header compiles on its own against
# find_package(Roroz) alone (tests/package), and a program linked from it
# reads sync tracks; the example in examples/ builds
# from the prefix and plays a scene with its object and a module under Xvfb,
# ending by itself after the scene's last frame.
#   scripts/package_check.sh BUILD_DIR
# ROROZ_PACKAGE_CXX_FLAGS: compiler flags for both projects (for instance
# -fsanitize=address,undefined when BUILD_DIR is a sanitizer build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
fixtures="${ROROZ_FIXTURES:-$top/../shared/fixtures}"
jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/roroz-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
package=$(dirname "$(find "$prefix" -name RorozConfig.cmake -print -quit)")
if [ "$package" = . ]; then
  echo "package check: no RorozConfig.cmake under $prefix" >&2
  exit 1
fi
if grep -rlF -e "$top" -e "$build" "$package"; then
  echo "package check: the files above name the source tree or the build" >&2
  exit 1
fi

# The engine's libraries hold none of the demo's objects or routines.
demo_names='^[0-9a-f]* [A-Za-z] (engineSystem|fileSystem|sceneWuerfel|sceneB[135]|mainMusic|pictures|(DemoMain|DemoCleanup|DemoLoad)\(.*)$'
if nm -C --defined-only "$prefix"/lib/*.a 2>/dev/null | grep -E "$demo_names"; then
  echo "package check: the engine's libraries define the demo's names above" >&2
  exit 1
fi
# Nor do the tools (every program but the demo's three).
for tool in "$prefix"/bin/*; do
  case "$(basename "$tool")" in roroz | roroz-setup | roroz-capture) continue ;; esac
  if nm -C --defined-only "$tool" 2>/dev/null | grep -E "$demo_names"; then
    echo "package check: $(basename "$tool") holds the demo's names above" >&2
    exit 1
  fi
done

flags="${ROROZ_PACKAGE_CXX_FLAGS:-}"
for project in tests/package examples; do
  cmake -S "$top/$project" -B "$work/$project" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" >"$work/configure.log" \
    || { cat "$work/configure.log"; exit 1; }
  cmake --build "$work/$project" -j "$jobs" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
done
echo "package check: $(find "$prefix/include/roroz" -name '*.h' | wc -l) installed headers compile on their own; the example builds"

# A program reading sync tracks, linked from the package alone.
cat >"$work/fade.rocket" <<'DOC'
<?xml version="1.0" encoding="utf-8"?>
<sync rows="64"><tracks><track name="fade">
<key row="0" value="0" interpolation="1"/><key row="8" value="2" interpolation="0"/>
</track></tracks></sync>
DOC
value=$("$work/tests/package/sync_value" "$work/fade.rocket" fade 2)
if [ "$value" != 0.5 ]; then
  echo "package check: the sync track read from the package gave \"$value\", not 0.5" >&2
  exit 1
fi
echo "package check: a program on the package reads sync tracks"

# A real scene (two seconds at 30 frames a second) with its object, and the
# short test module written by the installed tool.
data="$work/data"
mkdir "$data"
cp "$fixtures/lightwave/move_x.lws" "$fixtures/lightwave/simple_cube.lwo" "$data/"
"$prefix/bin/write_demo_module" "$data/music.it" --fast >/dev/null
status=0
output=$(cd "$work" && SDL_AUDIODRIVER=dummy timeout 60 \
  xvfb-run -a -s "-screen 0 640x480x24" "$work/examples/my_demo" "$data" move_x.lws music.it 2>&1) || status=$?
echo "$output"
if [ "$status" -ne 0 ] || ! grep -q "^my_demo: ended after the scene's last frame$" <<<"$output"; then
  echo "package check: the example did not play to the scene's end (exit status $status)" >&2
  exit 1
fi
echo "package check: the example played the scene to its last frame"

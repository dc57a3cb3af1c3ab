#!/usr/bin/env bash
# Installs the packages, builds the demo and plays it from the build folder,
# where its data file A.DAT is expected.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROROZ_BUILD_TESTS=OFF -DROROZ_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target roroz
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display found (DISPLAY is not set); the demo needs a graphical session." >&2
  exit 1
fi
cd build
exec ./roroz

#!/usr/bin/env bash
# Installs the packages, builds the demo and its default data file
# (build/A.DAT, made by the content generator when missing or out of date)
# and plays it full screen from the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display found (DISPLAY is not set); the demo needs a graphical session." >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROROZ_BUILD_TESTS=OFF -DROROZ_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target roroz demo_data
cd build
exec ./roroz

#!/usr/bin/env bash
# Installs every Debian package the engine, its tools and its tests need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreeimage-dev libstb-dev libbz2-dev libopenmpt-dev libsndfile1-dev
  libgtk-3-dev libxfixes-dev libxrandr-dev libtinyxml2-dev
  libavcodec-dev libavformat-dev libswscale-dev
  libgl1-mesa-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils bzip2
  # SDL's X11 message box draws with core X fonts; without them it fails
  # and only the standard error copy of the message remains.
  xfonts-base
  assimp-utils
  # The linker the build prefers (much faster than the system one).
  mold
  clang libclang-rt-14-dev
  # The web build's tests drive headless Chromium (scripts/web.sh installs
  # the WebAssembly toolchain itself).
  chromium chromium-driver python3-selenium python3-pil
)
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"

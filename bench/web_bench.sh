#!/usr/bin/env bash
# The demo in real time in headless Chromium (the web build, SwiftShader's
# WebGL) against the native demo on Mesa's llvmpipe in a 640x480 window, in
# the same run: frames per second of each, their ratio (target: the web
# build at least half the native rate), and the page's load to its first
# frame. The page draws each frame at the browser's next display frame (60
# a second) while the native window under Xvfb is never paced, so the same
# frames are also drawn on a fixed frame time, unpaced: that ratio compares
# the two builds' speed.
#
#   bash bench/web_bench.sh BUILD [DATA]
#
# BUILD is a native build folder (its bench/demo_fps_bench and data files);
# build-web/ must exist (bash scripts/web.sh). DATA defaults to fast/A.DAT.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bash bench/web_bench.sh BUILD [DATA]}
data=${2:-fast/A.DAT}
# No sound card here: SDL's dummy output still pulls the mix in real time.
native=$(SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 640x480x24" "$build/bench/demo_fps_bench" "$build/$data" | tail -n 1)
echo "$native"
web=$(/usr/bin/python3 "$top/bench/web_bench.py" "$top/build-web" "$data")
echo "$web"
native_fps=$(echo "$native" | sed -n 's/.*: \([0-9.]*\) frames per second.*/\1/p')
web_fps=$(echo "$web" | sed -n 's/^web: .*: \([0-9.]*\) frames per second.*/\1/p' | head -n 1)
unpaced_fps=$(echo "$web" | sed -n 's/^web, unpaced.*: \([0-9.]*\) frames per second.*/\1/p')
awk -v w="$web_fps" -v u="$unpaced_fps" -v n="$native_fps" \
  'BEGIN { printf "web / native: %.2f in real time (the page paced by 60 display frames a second: at most %.2f), %.2f unpaced (target at least 0.5)\n", w / n, 60 / n, u / n }'

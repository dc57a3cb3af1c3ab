#!/usr/bin/env bash
# Capture speed: roroz-capture on the short demo (every phase and scene, a
# shorter module) at 60 frames a second, into MP4 and into PNG + WAV, at
# 640x480, 1280x720 and 1920x1080, with no display. Prints frames per second
# and the speed against real time of each.
#   bench/capture_bench.sh BUILD_DIR [DATA_FILE]
# DATA_FILE defaults to BUILD_DIR/fast/A.DAT.
set -euo pipefail
if [ $# -lt 1 ] || [ ! -x "$1/roroz-capture" ]; then
  echo "usage: $0 BUILD_DIR [DATA_FILE] (BUILD_DIR/roroz-capture must exist)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
data="${2:-$build/fast/A.DAT}"
work=$(mktemp -d "${TMPDIR:-/tmp}/capture-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '%-10s %-8s %8s %10s %8s %12s\n' size output frames seconds fps "x real time"
for run in 640x480:mp4 640x480:png 1280x720:mp4 1280x720:png 1920x1080:mp4; do
  size=${run%%:*}
  kind=${run##*:}
  out="$work/out.mp4"
  [ "$kind" = png ] && out="$work/frames/"
  rm -rf "$work/out.mp4" "$work/frames"
  summary=$(env -u DISPLAY "$build/roroz-capture" "$out" --dat "$data" --size "$size" --fps 60 2>&1 | tail -1)
  # "...: N frames, V s of video, in R s (F fps, Xx real time)"
  if [[ "$summary" =~ :\ ([0-9]+)\ frames,\ ([0-9.]+)\ s\ of\ video,\ in\ ([0-9.]+)\ s\ \(([0-9.]+)\ fps,\ ([0-9.]+)x ]]; then
    printf '%-10s %-8s %8s %10s %8s %12s\n' "$size" "$kind" "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" \
      "${BASH_REMATCH[4]}" "${BASH_REMATCH[5]}"
  else
    echo "$size $kind: failed: $summary" >&2
    exit 1
  fi
done

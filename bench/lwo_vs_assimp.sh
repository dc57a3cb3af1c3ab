#!/usr/bin/env bash
# Object loader against assimp on the same generated 200,000-triangle LWO2
# file: our LwoLoader::Load (median of in-process runs) and `assimp info`
# (median wall time of whole runs, the figure the target is set against;
# assimp's own import-only figure is shown too).
#
#   bench/lwo_vs_assimp.sh [build-dir] [assimp-runs]
#
# Needs assimp-utils (scripts/install-deps.sh installs it).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-lwo}
runs=${2:-5}

if ! command -v assimp > /dev/null; then
  echo "assimp not found; install assimp-utils (scripts/install-deps.sh)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build" --target lwo_load_bench > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
object="$work/grid200k.lwo"

echo "== LwoLoader::Load"
"$build/bench/lwo_load_bench" --write "$object" --runs 15 | tee "$work/ours.txt"
ours_ms=$(awk '$1 == "median_ms" { print $2 }' "$work/ours.txt")

echo "== assimp info ($runs runs)"
: > "$work/wall.txt"
: > "$work/import.txt"
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  assimp info "$object" > "$work/assimp.txt" 2>&1
  stop=$(date +%s%N)
  echo $(( (stop - start) / 1000 )) >> "$work/wall.txt"  # microseconds
  awk '/import took approx/ { print $4 * 1000 }' "$work/assimp.txt" >> "$work/import.txt"
done
faces=$(awk '$1 == "Faces:" { print $2 }' "$work/assimp.txt")
if [ "$faces" != "200000" ]; then
  echo "assimp did not read 200000 faces (got '$faces')" >&2
  exit 1
fi
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wall_ms=$(awk -v us="$(median "$work/wall.txt")" 'BEGIN { printf "%.3f", us / 1000 }')
import_ms=$(median "$work/import.txt")
echo "faces $faces"
echo "wall_median_ms $wall_ms"
echo "import_only_median_ms $import_ms"

echo "== result"
awk -v ours="$ours_ms" -v wall="$wall_ms" -v import="$import_ms" 'BEGIN {
  printf "LwoLoader::Load median      %10.3f ms\n", ours
  printf "assimp info median (wall)   %10.3f ms   -> %.1fx faster (target 10x: %s)\n", wall, wall / ours, (wall / ours >= 10 ? "met" : "NOT met")
  printf "assimp import only (its own) %9.3f ms   -> %.1fx\n", import, import / ours
}'

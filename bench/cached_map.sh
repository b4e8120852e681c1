#!/usr/bin/env bash
# Prints the path of a generated cadastral map of N parcels with arcs, made once with
# ../shared/bench/gen_cadastre.py and cached under $BUILD_DIR/bench-data (default build).
# Further arguments go to the generator and into the file's name (--origin X,Y).
# Usage: bash bench/cached_map.sh N [--origin X,Y]      exits 3 when the generator is absent
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
generator=$root/../shared/bench/gen_cadastre.py
data=$root/${BUILD_DIR:-build}/bench-data
n=$1; shift
[[ -f $generator ]] || { echo "cached_map: the map generator is not in $(dirname "$generator")" >&2; exit 3; }
suffix=""
[[ $# -gt 1 && $1 == --origin ]] && suffix=_utm
map=$data/cadastre_${n}_arcs$suffix.dxf
if [[ ! -f $map ]]; then
  mkdir -p "$data"
  echo "generating $map" >&2
  /usr/bin/python3 "$generator" "$n" "$map.part" --arcs "$@" >/dev/null
  mv "$map.part" "$map"
fi
echo "$map"

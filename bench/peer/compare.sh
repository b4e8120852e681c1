#!/usr/bin/env bash
# Whole-process comparison of `parzello run` with the peer (../shared/bench/peer_ezdxf.py) on
# generated cadastral maps: wall time and peak memory (GNU time), as ratios; the FLAECHE values
# of both outputs compared reference by reference; and load plus save of the unchanged large map
# in MB/s; the values once more on a map at survey coordinates. Maps are cached under
# $BUILD_DIR/bench-data. Exits 1 when the values differ or the unchanged map does not come back
# byte-identical.
# Usage: bash bench/peer/compare.sh [PARCELS...]     (default: 10000 100000)
#   BUILD_DIR=build-x  takes the parzello of another build folder (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
shared=$root/../shared/bench
build=$root/${BUILD_DIR:-build}
parzello=$build/cli/parzello
python=/usr/bin/python3
gnu_time=/usr/bin/time
data=$build/bench-data

if [[ ! -f $shared/gen_cadastre.py || ! -f $shared/peer_ezdxf.py ]]; then
  echo "compare: skipped, the peer and the map generator are not in $shared"
  exit 0
fi
for tool in "$python" "$gnu_time" "$parzello"; do
  [[ -x $tool ]] || { echo "compare: $tool is missing (bash scripts/setup.sh builds and installs what is needed)" >&2; exit 1; }
done
"$python" -c "import ezdxf, shapely" 2>/dev/null ||
  { echo "compare: $python lacks ezdxf or shapely (apt-get install python3-ezdxf python3-shapely)" >&2; exit 1; }

sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000)
mkdir -p "$data"
job=(--outline-layer PARZELLEN --deduction-layer GEBAEUDE --block PARZ_LABEL --tag FLAECHE)

# Runs a command under GNU time; sets $wall (seconds) and $rss (MB). Its stdout goes to $3.
measure() {
  local label=$1 log=$2 out=$3; shift 3
  "$gnu_time" -v -o "$log" "$@" >"$out"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$log")
  printf '  %-22s %8.2f s %9.1f MB\n' "$label" "$wall" "$rss"
}

status=0
for n in "${sizes[@]}"; do
  map=$(bash "$root/bench/cached_map.sh" "$n")
  size_mb=$(awk -v b="$(stat -L -c %s "$map")" 'BEGIN {printf "%.1f", b / 1e6}')
  echo "map of $n parcels with arcs ($size_mb MB)"
  measure "peer (ezdxf)" "$data/peer_$n.time" "$data/peer_$n.txt" \
    "$python" "$shared/peer_ezdxf.py" "$map" "$data/peer_$n.dxf" "${job[@]}"
  peer_wall=$wall peer_rss=$rss
  measure "parzello run" "$data/ours_$n.time" "$data/ours_$n.txt" \
    "$parzello" run "$map" -o "$data/ours_$n.dxf" "${job[@]}"
  awk -v pw="$peer_wall" -v pr="$peer_rss" -v w="$wall" -v r="$rss" \
    'BEGIN {printf "  ratio: %.1f times faster, %.1f%% of the peak memory\n", pw / w, 100 * r / pr}'
  echo "  peer:     $(cat "$data/peer_$n.txt")"
  echo "  parzello: $(sed -n 's/^ *\([a-z][^:]*\): *\([0-9]*\)$/\1 \2/p' "$data/ours_$n.txt" | paste -sd, - | sed 's/,/, /g')"
  "$python" "$root/bench/peer/attribute_values.py" "$data/ours_$n.dxf" "$data/peer_$n.dxf" | sed 's/^/  /' ||
    status=1
done

# Survey coordinates (UTM with zone prefix): the areas must not lose digits far from the origin.
utm=$(bash "$root/bench/cached_map.sh" 10000 --origin 32500000,5600000)
echo "map of 10000 parcels with arcs at x 32 500 000, y 5 600 000"
"$python" "$shared/peer_ezdxf.py" "$utm" "$data/peer_utm.dxf" "${job[@]}" >/dev/null
"$parzello" run "$utm" -o "$data/ours_utm.dxf" "${job[@]}" >/dev/null
"$python" "$root/bench/peer/attribute_values.py" "$data/ours_utm.dxf" "$data/peer_utm.dxf" | sed 's/^/  /' ||
  status=1

largest=$data/cadastre_${sizes[-1]}_arcs.dxf
echo "load plus save of the unchanged map ($(basename "$largest"))"
measure "parzello resave" "$data/resave.time" /dev/null "$parzello" resave "$largest" "$data/resaved.dxf"
cmp -s "$largest" "$data/resaved.dxf" && same="byte-identical" || { same="DIFFERENT"; status=1; }
awk -v b="$(stat -L -c %s "$largest")" -v w="$wall" 'BEGIN {printf "  %.0f MB/s (whole process), ", b / 1e6 / w}'
echo "output $same"
exit $status

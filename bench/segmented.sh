#!/usr/bin/env bash
# Segmented mode against the plain run: whole-process runs of `parzello run`, plain and
# --segment, interleaved, of this build and optionally of another parzello (BASE); the median wall
# time and peak memory of each, the segmented / plain ratio per build, and whether both outputs of
# the two builds are byte-identical. Goal: segmented at most 5 times plain (exit 1 when missed).
# Usage: bash bench/segmented.sh [PARCELS] [ROUNDS]      (default: 100000 3)
#   MAP=FILE.dxf  takes that map instead of a generated one; BUILD_DIR as for preview.sh
#   BASE=PARZELLO also runs that binary, side by side      CORES=0,1  runs under taskset -c
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
parzello=$root/${BUILD_DIR:-build}/cli/parzello
n=${1:-100000}
rounds=${2:-3}
[[ -x $parzello ]] || { echo "segmented: $parzello is missing (bash scripts/setup.sh builds it)" >&2; exit 1; }
if [[ -n ${MAP:-} ]]; then
  map=$MAP
else
  map=$(bash "$root/bench/cached_map.sh" "$n") || { echo "segmented: skipped, no map"; exit 0; }
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
job=(--outline-layer PARZELLEN --deduction-layer GEBAEUDE --block PARZ_LABEL --tag FLAECHE)
pin=()
[[ -n ${CORES:-} ]] && pin=(taskset -c "$CORES")
builds=(this)
[[ -n ${BASE:-} ]] && builds+=(base)

# One run under GNU time: appends "wall peak-KB" to $out/<build>.<mode>.times.
run() {
  local program=$parzello flag=()
  [[ $1 == base ]] && program=$BASE
  [[ $2 == segment ]] && flag=(--segment)
  "${pin[@]}" /usr/bin/time -f "%e %M" -o "$out/time" "$program" run "$map" -o "$out/$1.$2.dxf" "${job[@]}" \
    "${flag[@]}" >/dev/null 2>&1
  cat "$out/time" >>"$out/$1.$2.times"
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "map: $map, $rounds rounds, interleaved${CORES:+, on processors $CORES}"
for ((r = 0; r < rounds; ++r)); do
  for mode in plain segment; do
    for build in "${builds[@]}"; do run "$build" "$mode"; done
  done
done
status=0
for build in "${builds[@]}"; do
  declare -A wall peak
  for mode in plain segment; do
    wall[$mode]=$(cut -d' ' -f1 "$out/$build.$mode.times" | median)
    peak[$mode]=$(cut -d' ' -f2 "$out/$build.$mode.times" | median)
  done
  ratio=$(awk -v a="${wall[segment]}" -v b="${wall[plain]}" 'BEGIN {printf "%.1f", a / b}')
  printf '  %-5s plain %6.2fs %6.0f MiB   --segment %6.2fs %6.0f MiB   %5s x\n' "$build" "${wall[plain]}" \
    "$(awk -v k="${peak[plain]}" 'BEGIN {print k / 1024}')" "${wall[segment]}" \
    "$(awk -v k="${peak[segment]}" 'BEGIN {print k / 1024}')" "$ratio"
  printf '        rounds: plain %s s, --segment %s s\n' "$(cut -d' ' -f1 "$out/$build.plain.times" | paste -sd' ')" \
    "$(cut -d' ' -f1 "$out/$build.segment.times" | paste -sd' ')"
  if [[ $build == this ]] && ! awk -v r="$ratio" 'BEGIN {exit !(r <= 5)}'; then status=1; fi
done
if [[ -n ${BASE:-} ]]; then
  for mode in plain segment; do
    if cmp -s "$out/this.$mode.dxf" "$out/base.$mode.dxf"; then echo "  $mode outputs byte-identical"
    else echo "  $mode outputs DIFFER"; status=1; fi
  done
fi
exit $status

#!/usr/bin/env bash
# What the list of parcels and the picture of the result cost on a large map: whole-process runs
# of `parzello run`, side by side and interleaved, (a) plain, (b) with the change report, the
# list of parcels and a PNG preview of 2000 pixels, (c) with a PNG preview of 4000 pixels; the
# median wall and CPU time of each and the ratios to the plain run. Goals: (b) at most twice (a),
# (c) under three times (a); the script exits 1 when a median misses its goal.
# Usage: bash bench/preview.sh [PARCELS] [REPETITIONS]      (default: 100000 5)
#   MAP=FILE.dxf  takes that map instead of a generated one; BUILD_DIR as for compare.sh
#   BASE=PARZELLO also times the plain run of another parzello (what the run's record costs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${BUILD_DIR:-build}
parzello=$build/cli/parzello
n=${1:-100000}
repetitions=${2:-5}
[[ -x $parzello ]] || { echo "preview: $parzello is missing (bash scripts/setup.sh builds it)" >&2; exit 1; }
if [[ -n ${MAP:-} ]]; then
  map=$MAP
else
  map=$(bash "$root/bench/cached_map.sh" "$n") || { echo "preview: skipped, no map"; exit 0; }
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
job=(--outline-layer PARZELLEN --deduction-layer GEBAEUDE --block PARZ_LABEL --tag FLAECHE)
declare -A extra=(
  [plain]=""
  [listed]="--report $out/report.csv --parcels $out/parcels.csv --preview $out/preview.png"
  [png4000]="--preview $out/preview4000.png --preview-size 4000"
)
kinds=(plain listed png4000)
[[ -n ${BASE:-} ]] && extra[base]="" && kinds+=(base)

# One run under GNU time: appends "wall cpu" to $out/<kind>.times.
run() {
  # shellcheck disable=SC2086  # the extra options are words
  local program=$parzello
  [[ $1 == base ]] && program=$BASE
  /usr/bin/time -f "%e %U %S" -o "$out/time" "$program" run "$map" -o "$out/$1.dxf" "${job[@]}" ${extra[$1]} \
    >/dev/null 2>&1
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$out/time" >>"$out/$1.times"
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "map: $map ($(awk -v b="$(stat -L -c %s "$map")" 'BEGIN {printf "%.1f", b / 1e6}') MB), $repetitions runs of each, interleaved"
for ((r = 0; r < repetitions; ++r)); do
  for kind in "${kinds[@]}"; do run "$kind"; done
done
declare -A wall cpu
for kind in "${kinds[@]}"; do
  wall[$kind]=$(cut -d' ' -f1 "$out/$kind.times" | median)
  cpu[$kind]=$(cut -d' ' -f2 "$out/$kind.times" | median)
done
status=0
printf '  %-58s %8s %8s %7s %7s\n' "" "wall" "cpu" "wall x" "cpu x"
for kind in "${kinds[@]}"; do
  case $kind in
    plain) label="plain run"; goal=0 ;;
    listed) label="with --report, --parcels and --preview PNG (2000 px)"; goal=2 ;;
    png4000) label="with --preview PNG of 4000 px"; goal=3 ;;
    base) label="plain run of $BASE"; goal=0 ;;
  esac
  ratio=$(awk -v a="${wall[$kind]}" -v b="${wall[plain]}" 'BEGIN {printf "%.2f", a / b}')
  printf '  %-58s %7.2fs %7.2fs %7.2f %7.2f' "$label" "${wall[$kind]}" "${cpu[$kind]}" "$ratio" \
    "$(awk -v a="${cpu[$kind]}" -v b="${cpu[plain]}" 'BEGIN {printf "%.2f", a / b}')"
  if ((goal)); then
    if awk -v r="$ratio" -v g="$goal" 'BEGIN {exit !(r < g || (g == 2 && r == 2))}'; then echo "  (goal $goal x: met)"
    else echo "  (goal $goal x: MISSED)"; status=1; fi
  else
    echo
  fi
done
exit $status

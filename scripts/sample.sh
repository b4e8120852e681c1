#!/usr/bin/env bash
# The main job on the sample drawing that the project ships: set-up and build (scripts/setup.sh),
# then `parzello info` and `parzello run` on samples/parzellen.dxf. The result, its reports and
# its picture go to build/sample/; the summary, the changes and the parcels are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

parzello=build/cli/parzello
out=build/sample
mkdir -p "$out"

echo
echo "== what the sample drawing holds"
"$parzello" info samples/parzellen.dxf

echo
echo "== the job"
"$parzello" run samples/parzellen.dxf -o "$out/parzellen_flaechen.dxf" \
  --outline-layer "Flurstücke" --deduction-layer "Gebäude" \
  --block "Flächenbeschriftung" --tag FLAECHE --segment \
  --report "$out/parzellen_flaechen.csv" --parcels "$out/parzellen_parzellen.csv" \
  --preview "$out/parzellen_flaechen.pdf"

echo
echo "== what changed ($out/parzellen_flaechen.csv)"
cat "$out/parzellen_flaechen.csv"
echo
echo "== every parcel ($out/parzellen_parzellen.csv)"
cat "$out/parzellen_parzellen.csv"
echo
echo "The result: $out/parzellen_flaechen.dxf (the sample itself is left as it was);"
echo "its picture with the table of parcels: $out/parzellen_flaechen.pdf."

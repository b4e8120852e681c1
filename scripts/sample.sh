#!/usr/bin/env bash
# The main job on the sample drawing that the project ships: set-up and build (scripts/setup.sh),
# then `parzello info` and `parzello run` on samples/parzellen.dxf. The result and its report go
# to build/sample/; the summary and the values written are shown.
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
  --report "$out/parzellen_flaechen.csv"

echo
echo "== what changed ($out/parzellen_flaechen.csv)"
cat "$out/parzellen_flaechen.csv"
echo
echo "The result: $out/parzellen_flaechen.dxf (the sample itself is left as it was)."

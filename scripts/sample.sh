#!/usr/bin/env bash
# The main job on the sample drawing that the project ships: the packages (scripts/setup.sh),
# then only the parzello command, optimised, in a build folder of its own (build-release/, so
# that no test or benchmark is built first), then `parzello info` and `parzello run` on
# samples/parzellen.dxf. The result, its reports and its picture go to build-release/sample/; the
# summary, the changes and the parcels are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --packages-only

# -O2 rather than Release's -O3, at which GCC 12 warns falsely about string copies (-Werror).
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build build-release -j "$(nproc)" --target parzello

parzello=build-release/cli/parzello
out=build-release/sample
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
echo "To install the command and its manual page: cmake --install build-release --prefix ~/.local"

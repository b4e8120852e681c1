#!/usr/bin/env bash
# The parzello command opens its picture module only for a picture. Beside the command, the
# module draws (it loads, and finds in the command all the code it needs); a copy of the command
# without it refuses `draw` and `--preview` with a clear message, leaves nothing behind, and
# runs the job without a picture as before, to the same bytes.
set -euo pipefail
parzello=$1
sample=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
job=(--outline-layer "Flurstücke" --deduction-layer "Gebäude" --block "Flächenbeschriftung" --tag FLAECHE)
fail() { echo "picture_module_test: $*" >&2; exit 1; }

"$parzello" draw "$sample" -o "$dir/drawn.png" >/dev/null 2>"$dir/err" ||
  fail "draw beside the module failed: $(cat "$dir/err")"
"$parzello" run "$sample" -o "$dir/with.dxf" "${job[@]}" --preview "$dir/with.svg" >/dev/null 2>"$dir/err" ||
  fail "run --preview beside the module failed: $(cat "$dir/err")"
[[ -s $dir/drawn.png && -s $dir/with.svg ]] || fail "no picture written beside the module"

alone=$dir/alone
mkdir "$alone"
cp "$parzello" "$alone/parzello"
expected="parzello: picture support is not installed: $alone/parzello-picture.so: cannot open shared object file"
# Each picture command without the module: exit code 1, the message, no file written.
check_refused() {
  local name=$1; shift
  local code=0
  "$alone/parzello" "$@" >"$dir/out" 2>"$dir/err" || code=$?
  [[ $code == 1 ]] || fail "$name: exit code $code, not 1"
  grep -qF "$expected" "$dir/err" || fail "$name: no clear message, but: $(cat "$dir/err")"
  [[ $(ls -A "$alone") == parzello ]] || fail "$name: left $(ls "$alone")"
}
check_refused "draw" draw "$sample" -o "$alone/drawn.png"
check_refused "run --preview" run "$sample" -o "$alone/out.dxf" "${job[@]}" --preview "$alone/out.svg"

"$alone/parzello" run "$sample" -o "$dir/without.dxf" "${job[@]}" >/dev/null 2>"$dir/err" ||
  fail "run without a picture failed: $(cat "$dir/err")"
cmp -s "$dir/with.dxf" "$dir/without.dxf" || fail "run without the module wrote another drawing"

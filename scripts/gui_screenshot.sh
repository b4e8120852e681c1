#!/usr/bin/env bash
# The picture of parzello-gui in the README: the sample drawing after START with the dialog beside
# it, taken under a virtual X server (xvfb, xdotool and ImageMagick's import; Debian packages).
# Usage: bash scripts/gui_screenshot.sh [OUT.png]   (default doc/parzello-gui.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-doc/parzello-gui.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp samples/parzellen.dxf "$work/"
# The sample job's values in the dialog's settings, the dialog at the window's right edge.
mkdir -p "$work/config/zav-parzello"
cat > "$work/config/zav-parzello/settings.ini" <<'INI'
[ZAV_PARZELLO_17_00\2]
F_MAIN\TXT_PolygonLayer=Flurstücke
F_MAIN\TXT_PolygonLayerAbzugsflaechen=Gebäude
F_MAIN\TXT_BlName=Flächenbeschriftung
F_MAIN\TXT_AttTagString=FLAECHE
F_MAIN\CHK_CalcSegmentierung=1
Form_X=13000
Form_Y=9450
INI
export XDG_CONFIG_HOME="$work/config"
xvfb-run -a -s "-screen 0 1400x900x24 -dpi 96" bash -c '
  build/desktop/parzello-gui "'"$work"'/parzellen.dxf" & gui=$!
  sleep 3
  # START: the button at twips 5610+2265/2, 2910+345/2 of the dialog, 15 twips to a pixel.
  dialog=$(xdotool search --name "^ZAV_Parzello_17_00$" | head -1)
  xdotool mousemove --window "$dialog" 449 205 click 1
  sleep 2
  import -window root "'"$out"'"
  kill $gui
'
echo "written: $out"

#!/usr/bin/env python3
"""Writes samples/parzellen.dxf, the small drawing that `bash scripts/sample.sh` runs on.

Usage: /usr/bin/python3 samples/make_sample.py [OUT.dxf]   (default: parzellen.dxf beside this file)

Six parcels of a cadastral map at UTM-like coordinates (zone 32, east 512 000, north 5 403 000),
outlines on layer "Flurstücke", buildings on layer "Gebäude", one label block "Flächenbeschriftung"
(attributes FLAECHE and NR) per parcel on layer "Beschriftung". What each parcel shows:

  1  a building wholly inside: its area is subtracted
  2  an arc on the shared edge with parcel 3, its label inside the arc's bulge: only found in
     parcel 2 when arcs are replaced by chords (--segment); otherwise parcel 3 finds it
  3  a label whose FLAECHE already holds a value: kept unless --overwrite is given
  4  an arc on its outer edge and two buildings, one inside the other: both are subtracted
  5  a building straddling the edge shared with parcel 1: not subtracted, marked by a red copy
     in parcel 1 and in parcel 5
  6  no label: nothing to write

Besides them a title text, a north arrow (lines) and a circle, which a run must leave as they are.
The file is the same bytes for the same script (fixed time stamps and GUIDs, fixed hash seed).
"""
import os
import sys

try:
    import ezdxf
except ImportError as exc:  # pragma: no cover
    sys.exit(f"{exc}: needs Debian's python3-ezdxf (run with /usr/bin/python3)")

ORIGIN = (32512000.0, 5403000.0)
OUTLINES, BUILDINGS, LABELS = "Flurstücke", "Gebäude", "Beschriftung"
BLOCK = "Flächenbeschriftung"

# Parcels as (x, y, bulge) in metres from ORIGIN, counter-clockwise. A bulge belongs to the
# segment starting at its vertex; a shared arc has bulge b on one side and -b on the other.
PARCELS = [
    ("1", [(0, 0, 0), (30, 0, 0), (30, 20, 0), (0, 20, 0)]),
    ("2", [(30, 0, 0), (60, 0, 0), (60, 20, 0.2), (30, 20, 0)]),
    ("3", [(30, 20, -0.2), (60, 20, 0), (60, 40, 0), (30, 40, 0)]),
    ("4", [(0, 20, 0), (30, 20, 0), (30, 40, 0), (0, 40, 0.25)]),
    ("5", [(0, -25, 0), (30, -25, 0), (30, 0, 0), (0, 0, 0)]),
    ("6", [(30, -25, 0), (60, -25, 0), (60, 0, 0), (30, 0, 0)]),
]

BUILDINGS_XY = [
    [(5, 5), (15, 5), (15, 12), (5, 12)],          # inside parcel 1
    [(8, 24), (22, 24), (22, 36), (8, 36)],        # inside parcel 4
    [(12, 28), (18, 28), (18, 32), (12, 32)],      # courtyard building inside that one
    [(10, -3), (20, -3), (20, 3), (10, 3)],        # across the edge of parcels 1 and 5
]

# Label insertion points and their attribute texts.
LABEL_POINTS = [
    ("1", (22, 15), ""),
    ("2", (45, 21.8), ""),        # inside parcel 2's arc, above the chord
    ("3", (45, 32), "F=999,99m²"),  # an old value
    ("4", (4, 37), ""),
    ("5", (22, -20), ""),
]


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "parzellen.dxf")
    if os.environ.get("PYTHONHASHSEED") != "0":
        # ezdxf orders some objects by hash: a fixed seed gives the same bytes every time
        os.environ["PYTHONHASHSEED"] = "0"
        os.execv(sys.executable, [sys.executable] + argv)
    ezdxf.options.write_fixed_meta_data_for_testing = True
    ox, oy = ORIGIN
    doc = ezdxf.new("R2018", units=6)  # metres
    doc.header["$INSBASE"] = (ox, oy, 0)
    for name, color in ((OUTLINES, 3), (BUILDINGS, 5), (LABELS, 2), ("Rahmen", 8)):
        doc.layers.add(name, color=color)

    block = doc.blocks.new(BLOCK)
    block.add_circle((0, 0), 0.4)
    block.add_attdef("FLAECHE", (0.6, 0.1), dxfattribs={"height": 0.8})
    block.add_attdef("NR", (0.6, -0.9), dxfattribs={"height": 0.6})

    msp = doc.modelspace()
    for _, verts in PARCELS:
        msp.add_lwpolyline([(x + ox, y + oy, 0, 0, b) for x, y, b in verts], format="xyseb",
                           close=True, dxfattribs={"layer": OUTLINES})
    for ring in BUILDINGS_XY:
        msp.add_lwpolyline([(x + ox, y + oy) for x, y in ring], close=True,
                           dxfattribs={"layer": BUILDINGS})
    for number, (x, y), area_text in LABEL_POINTS:
        x, y = x + ox, y + oy
        ref = msp.add_blockref(BLOCK, (x, y), dxfattribs={"layer": LABELS})
        ref.add_attrib("FLAECHE", area_text, (x + 0.6, y + 0.1),
                       dxfattribs={"height": 0.8, "layer": LABELS})
        ref.add_attrib("NR", number, (x + 0.6, y - 0.9), dxfattribs={"height": 0.6, "layer": LABELS})

    msp.add_text("Gemarkung Süderbrück, Flur 3 – Flächen in m²",
                 dxfattribs={"layer": "Rahmen", "height": 2.0, "insert": (ox, oy + 45)})
    msp.add_line((ox + 70, oy + 30), (ox + 70, oy + 40), dxfattribs={"layer": "Rahmen"})
    msp.add_line((ox + 68, oy + 37), (ox + 70, oy + 40), dxfattribs={"layer": "Rahmen"})
    msp.add_line((ox + 72, oy + 37), (ox + 70, oy + 40), dxfattribs={"layer": "Rahmen"})
    msp.add_circle((ox + 70, oy + 30), 1.0, dxfattribs={"layer": "Rahmen"})
    doc.saveas(out, encoding="utf-8")
    print(f"{out}: {len(PARCELS)} parcels, {len(BUILDINGS_XY)} buildings, {len(LABEL_POINTS)} labels")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""Writes a small labelled drawing with ezdxf for the encoding tests: layer GEBÄUDE, block LABEL
with the attribute definition FLÄCHE, one reference of it with an empty attribute, and a closed
lightweight polyline. Prints "<insert handle> <polyline handle>".
Usage: make_labelled.py VERSION CODEPAGE OUT.dxf   (e.g. R2000 ANSI_1252)"""
import sys

import ezdxf


def main(version, codepage, path):
    doc = ezdxf.new(version)
    doc.header["$DWGCODEPAGE"] = codepage
    doc.layers.add("GEBÄUDE")
    block = doc.blocks.new("LABEL")
    block.add_attdef("FLÄCHE", (0, 0), dxfattribs={"height": 1.0})
    msp = doc.modelspace()
    insert = msp.add_blockref("LABEL", (1, 2), dxfattribs={"layer": "GEBÄUDE"})
    insert.add_auto_attribs({"FLÄCHE": ""})
    outline = msp.add_lwpolyline([(0, 0), (10, 0), (10, 8), (0, 8)], close=True,
                                 dxfattribs={"layer": "GEBÄUDE"})
    doc.saveas(path)
    print(insert.dxf.handle, outline.dxf.handle)


if __name__ == "__main__":
    main(*sys.argv[1:4])

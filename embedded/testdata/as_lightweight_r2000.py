"""Rebuilds a small R12 map as an R2000 drawing with ezdxf: the same layers, blocks with their
attribute definitions, and model space, where every plain 2D POLYLINE (not curve- or
spline-fit) becomes an LWPOLYLINE with the same vertices, bulges and closed flag; other
POLYLINEs stay 2D POLYLINEs with their flags; INSERTs keep their attributes.
Usage: as_lightweight_r2000.py IN_R12.dxf OUT.dxf   (Debian's python3 with python3-ezdxf)"""
import sys

import ezdxf


def main(source, target):
    old = ezdxf.readfile(source)
    new = ezdxf.new("R2000")
    new.header["$DWGCODEPAGE"] = old.header.get("$DWGCODEPAGE", "ANSI_1252")
    for layer in old.layers:
        if layer.dxf.name not in new.layers:
            new.layers.add(layer.dxf.name)
    for block in old.blocks:
        if block.name.startswith("*") or block.name.startswith("$"):
            continue
        copy = new.blocks.new(block.name, base_point=block.block.dxf.base_point)
        for attdef in block.query("ATTDEF"):
            copy.add_attdef(attdef.dxf.tag, attdef.dxf.insert, attdef.dxf.text,
                            dxfattribs={"height": attdef.dxf.height, "prompt": attdef.dxf.prompt})
    msp = new.modelspace()
    for e in old.modelspace():
        attribs = {"layer": e.dxf.layer}
        if e.dxftype() == "POLYLINE":
            points = [(v.dxf.location.x, v.dxf.location.y, v.dxf.get("bulge", 0)) for v in e.vertices]
            if e.dxf.flags & (2 | 4 | 8 | 16 | 64):
                line = msp.add_polyline2d([(x, y) for x, y, _ in points], dxfattribs=attribs)
                line.dxf.flags = e.dxf.flags
            else:
                msp.add_lwpolyline(points, format="xyb", close=e.is_closed, dxfattribs=attribs)
        elif e.dxftype() == "INSERT":
            ref = msp.add_blockref(e.dxf.name, e.dxf.insert, dxfattribs=attribs)
            for a in e.attribs:
                ref.add_attrib(a.dxf.tag, a.dxf.text, a.dxf.insert,
                               dxfattribs={"height": a.dxf.height, "layer": a.dxf.layer})
    new.saveas(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""Audits a DXF file with ezdxf and prints what the tests compare, one fact per line:
   audit <errors>
   entity <handle> <type> <layer> <color> <lineweight>   (model space)
   attrib <insert handle> <tag> <text>
   shape <handle> <closed 0|1> <x,y,bulge> ...           (model-space polylines, both kinds)
   ucs <name> <origin x,y,z> <x axis> <y axis>
   handseed <hex>
Run with the Debian system python3 (python3-ezdxf)."""
import sys

import ezdxf


def point(p):
    return ",".join(f"{c:g}" for c in p)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit", len(auditor.errors))
    for error in auditor.errors:
        print("error", error.message)
    for e in doc.modelspace():
        lineweight = e.dxf.lineweight if e.dxf.hasattr("lineweight") else -1
        print("entity", e.dxf.handle, e.dxftype(), e.dxf.layer, e.dxf.color, lineweight)
        if e.dxftype() == "LWPOLYLINE":
            print("shape", e.dxf.handle, int(e.closed), *(point(p) for p in e.get_points("xyb")))
        if e.dxftype() == "POLYLINE":
            vertices = ((v.dxf.location.x, v.dxf.location.y, v.dxf.get("bulge", 0)) for v in e.vertices)
            print("shape", e.dxf.handle, int(e.is_closed), *(point(p) for p in vertices))
        if e.dxftype() == "INSERT":
            for a in e.attribs:
                print("attrib", e.dxf.handle, a.dxf.tag, a.dxf.text)
    for u in doc.ucs:
        print("ucs", u.dxf.name, point(u.dxf.origin), point(u.dxf.xaxis), point(u.dxf.yaxis))
    print("handseed", doc.header.get("$HANDSEED", ""))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    main(sys.argv[1])

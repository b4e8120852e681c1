#!/usr/bin/env python3
"""The output of `parzello run` read by an independent DXF library (Debian's ezdxf): it passes
ezdxf's audit, ezdxf reads the written values back, names and texts with umlauts and "m²" given
on the command line arrive in R12, R2000 and R2018 files, and every entity the run did not touch
is the same bytes as in the input. Variants of the sample made with ezdxf: the map drawn in
millimetres (--convert-units) and a building touching its parcel's edge (--subtract-touching).

Usage: cli_ezdxf_test.py PARZELLO   (exits 77, "skipped", when ezdxf is missing; under CI=true,
where it must be installed, that is a failure instead)
"""
import os
import subprocess
import sys
import tempfile
import unittest

try:
    import ezdxf
except ImportError:
    if os.environ.get("CI") == "true":
        print("failed: needs Debian's python3-ezdxf, which CI=true requires")
        sys.exit(1)
    print("skipped: needs Debian's python3-ezdxf, run with /usr/bin/python3")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "samples", "parzellen.dxf")
PARZELLO = None
SAMPLE_JOB = ["--outline-layer", "Flurstücke", "--deduction-layer", "Gebäude",
              "--block", "Flächenbeschriftung", "--tag", "FLAECHE"]


def parzello(*args):
    return subprocess.run([PARZELLO, *args], capture_output=True, text=True)


def area_texts(doc, tag="FLAECHE"):
    """{NR: text of the tag} of every block reference in model space."""
    texts = {}
    for ref in doc.modelspace().query("INSERT"):
        values = {a.dxf.tag: a.dxf.text for a in ref.attribs}
        texts[values.get("NR", "?")] = values.get(tag)
    return texts


def objects(path):
    """The file as (type, handle, [(code, value), ...]) per 0-group, values as bytes; a SECTION
    (the header's variables) has no handle."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    pairs = [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    found, current = [], None
    for code, value in pairs:
        if code == b"0":
            current = [value.strip(), None, []]
            found.append(current)
        elif current is not None and code in (b"5", b"105") and current[1] is None and current[0] != b"SECTION":
            current[1] = value.strip()
        if current is not None:
            current[2].append((code, value))
    return found


def header_variables(obj_pairs):
    variables, name = {}, None
    for code, value in obj_pairs:
        if code == b"9":
            name = value.strip()
            variables[name] = []
        elif name is not None:
            variables[name].append((code, value))
    return variables


class SampleRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.dir.name, "out.dxf")
        cls.result = parzello("run", SAMPLE, "-o", cls.out, "--segment", *SAMPLE_JOB)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_output_passes_the_audit_and_the_values_read_back(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        doc = ezdxf.readfile(self.out)
        auditor = doc.audit()
        self.assertEqual([e.message for e in auditor.errors], [])
        self.assertEqual(area_texts(doc), {"1": "F=530,00m²", "2": "F=660,48m²", "3": "F=999,99m²",
                                           "4": "F=441,75m²", "5": "F=750,00m²"})
        markers = [e for e in doc.modelspace().query("LWPOLYLINE")
                   if e.dxf.layer == "0" and e.dxf.color == 1 and e.dxf.lineweight == 200]
        self.assertEqual(len(markers), 2, "the building across two parcels is marked for each")
        crossing = [(round(x - 32512000, 6), round(y - 5403000, 6)) for x, y in markers[0].get_points("xy")]
        self.assertEqual(crossing, [(10, -3), (20, -3), (20, 3), (10, 3)])
        self.assertIn("ZAV_TempUCS", [u.dxf.name for u in doc.ucs])

    def test_only_what_the_run_changed_differs(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        before, after = objects(SAMPLE), objects(self.out)
        by_handle = {h: (t, p) for t, h, p in after if h is not None}
        kept_order = [h for _, h, _ in after if h is not None and h in {b[1] for b in before}]
        self.assertEqual(kept_order, [h for _, h, _ in before if h is not None], "the order is kept")
        texts_changed = 0
        for kind, handle, pairs in before:
            if handle is None:
                continue
            with self.subTest(kind=kind.decode(), handle=handle.decode()):
                self.assertIn(handle, by_handle)
                new_kind, new_pairs = by_handle[handle]
                if kind == b"ATTRIB" and pairs != new_pairs:
                    strip = lambda ps: [(c, v) for c, v in ps if c != b"1"]
                    self.assertEqual(strip(pairs), strip(new_pairs), "only the text of an attribute")
                    texts_changed += 1
                elif kind == b"TABLE" and pairs != new_pairs:
                    self.assertIn((b"2", b"UCS"), pairs, "only the UCS table gains a record")
                    count = lambda ps: [(c, v) for c, v in ps if c != b"70"]
                    self.assertEqual(count(pairs), count(new_pairs))
                else:
                    self.assertEqual(pairs, new_pairs)
        self.assertEqual(texts_changed, 4)
        added = sorted(t.decode() for t, h, _ in after if h is not None and h not in {b[1] for b in before})
        self.assertEqual(added, ["LWPOLYLINE", "LWPOLYLINE", "UCS"])
        header_before = header_variables(before[0][2])
        header_after = header_variables(after[0][2])
        changed = [name for name in header_before if header_before[name] != header_after.get(name)]
        self.assertEqual(changed, [b"$HANDSEED"])
        self.assertGreater(int(header_after[b"$HANDSEED"][0][1], 16), int(header_before[b"$HANDSEED"][0][1], 16))


class TextsInEveryVersion(unittest.TestCase):
    """A one-parcel map with umlaut names; values with umlauts and "m²" given on the command line."""

    def make_map(self, path, version):
        doc = ezdxf.new(version)
        doc.layers.add("Flurstück")
        block = doc.blocks.new("Fläche")
        block.add_attdef("WERT", (0, 0), dxfattribs={"height": 0.5})
        msp = doc.modelspace()
        square = [(500000, 5400000), (500010, 5400000), (500010, 5400010), (500000, 5400010)]
        if version == "R12":
            msp.add_polyline2d(square, close=True, dxfattribs={"layer": "Flurstück"})
        else:
            msp.add_lwpolyline(square, close=True, dxfattribs={"layer": "Flurstück"})
        ref = msp.add_blockref("Fläche", (500005, 5400005))
        ref.add_attrib("WERT", "", (500005, 5400005), dxfattribs={"height": 0.5})
        doc.saveas(path)

    def run_on(self, directory, version):
        source, out = os.path.join(directory, "in.dxf"), os.path.join(directory, "out.dxf")
        self.make_map(source, version)
        result = parzello("run", source, "-o", out, "--outline-layer", "flurstück", "--block", "FLÄCHE",
                          "--tag", "wert", "--prefix", "Größe ", "--suffix", " m²")
        return result, out

    def test_umlauts_and_squared_metres_survive(self):
        # R12 has only old-style polylines: plain 2D ones open as lightweight outlines.
        for version in ("R12", "R2000", "R2004", "R2018"):
            with self.subTest(version=version), tempfile.TemporaryDirectory() as d:
                result, out = self.run_on(d, version)
                self.assertEqual(result.returncode, 0, result.stderr)
                doc = ezdxf.readfile(out)
                self.assertEqual([e.message for e in doc.audit().errors], [])
                ref = doc.modelspace().query("INSERT")[0]
                self.assertEqual(ref.attribs[0].dxf.text, "Größe 100,00 m²")
                self.assertEqual(ref.dxf.name, "Fläche")


class SampleVariants(unittest.TestCase):
    """The sample changed with ezdxf, then run with the options that serve such maps."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def variant(self, name, change):
        doc = ezdxf.readfile(SAMPLE)
        change(doc)
        path = os.path.join(self.dir.name, name)
        doc.saveas(path)
        return path

    def run_job(self, source, *options):
        out = source.replace(".dxf", "_out.dxf")
        result = parzello("run", source, "-o", out, *SAMPLE_JOB, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result, area_texts(ezdxf.readfile(out))

    def test_the_map_in_millimetres_gives_the_same_square_metres(self):
        def in_millimetres(doc):
            for entity in doc.modelspace():
                entity.transform(ezdxf.math.Matrix44.scale(1000))
            doc.header["$INSUNITS"] = 4
        millimetres = self.variant("mm.dxf", in_millimetres)
        metres = self.variant("m.dxf", lambda doc: None)

        result, texts = self.run_job(millimetres)
        self.assertIn("warning: the drawing's units are millimetres ($INSUNITS 4)", result.stderr)
        self.assertEqual(texts["5"], "F=750000000,00m²", "without the option the values stay as they were")

        _, in_mm = self.run_job(millimetres, "--convert-units", "--segment", "--seg-dist", "100")
        result, in_m = self.run_job(metres, "--convert-units", "--segment", "--seg-dist", "0,1")
        self.assertNotIn("units", result.stderr, "metres need no word")
        self.assertEqual(in_mm, in_m)
        self.assertEqual(in_m["2"], "F=660,48m²")

    def test_a_building_on_the_parcel_line_is_subtracted_when_asked(self):
        ox, oy = 32512000.0, 5403000.0
        def touching_building(doc):
            # Parcel 5 is (0,-25)-(30,0); this building stands on its west edge, inside it.
            ring = [(0, -20), (5, -20), (5, -15), (0, -15)]
            doc.modelspace().add_lwpolyline([(x + ox, y + oy) for x, y in ring], close=True,
                                            dxfattribs={"layer": "Gebäude"})
        source = self.variant("touching.dxf", touching_building)
        _, plain = self.run_job(source)
        _, touching = self.run_job(source, "--subtract-touching")
        self.assertEqual(plain["5"], "F=750,00m²", "marked, as the dialog does")
        self.assertEqual(touching["5"], "F=725,00m²")
        self.assertEqual(touching["1"], "F=530,00m²", "the building across the line is still only marked")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PARZELLO = sys.argv.pop(1)
    unittest.main()

#!/usr/bin/env python3
"""The output of `parzello run` read by an independent DXF library (Debian's ezdxf): it passes
ezdxf's audit, ezdxf reads the written values back, names and texts with umlauts and "m²" given
on the command line arrive in R12, R2000 and R2018 files, and every entity the run did not touch
is the same bytes as in the input.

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
        self.assertEqual(len(markers), 2)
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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PARZELLO = sys.argv.pop(1)
    unittest.main()

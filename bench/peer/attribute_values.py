#!/usr/bin/env python3
"""Compares the values of one attribute tag in two DXF drawings of the same map, reference by
reference (matched by the handle of the block reference the attribute follows).

Usage: attribute_values.py OURS.dxf PEER.dxf [--tag FLAECHE] [--show 10]

Reads the files as plain tag pairs (no DXF library, so that it is quick on 100 MB maps and
independent of either program). Prints the number of references compared and every difference
(up to --show of them, with the NR attribute when the references carry one); exits 1 when the
values differ anywhere, 0 when they agree on every reference.
"""
import argparse
import sys


def attribute_texts(path, tag):
    """{reference handle: {tag: text}} for every ATTRIB of the file. An ATTRIB follows its INSERT
    (owner handles are not to be trusted: some writers give the layout's)."""
    values = {}
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    kind, handle, reference, attr_tag, text = None, None, None, None, b""

    def close():
        if kind == b"ATTRIB" and reference is not None and attr_tag is not None:
            values.setdefault(reference, {})[attr_tag.decode("utf-8", "replace")] = text.decode("utf-8", "replace")

    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].rstrip(b"\r")
        if code == b"0":
            close()
            kind, handle, attr_tag, text = value.strip(), None, None, b""
        elif code == b"5" and handle is None:
            handle = value.strip().upper()
            if kind == b"INSERT":
                reference = handle
        elif kind == b"ATTRIB" and code == b"2":
            attr_tag = value.strip().upper()
        elif kind == b"ATTRIB" and code == b"1":
            text = value
    close()
    return values


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("ours")
    ap.add_argument("peer")
    ap.add_argument("--tag", default="FLAECHE")
    ap.add_argument("--show", type=int, default=10)
    args = ap.parse_args(argv)
    tag = args.tag.upper()
    ours, peer = attribute_texts(args.ours, tag), attribute_texts(args.peer, tag)
    owners = sorted(set(ours) | set(peer), key=lambda h: int(h, 16))
    compared, differences = 0, []
    for owner in owners:
        a, b = ours.get(owner, {}).get(tag), peer.get(owner, {}).get(tag)
        if a is None and b is None:
            continue
        compared += 1
        if a != b:
            number = ours.get(owner, {}).get("NR") or peer.get(owner, {}).get("NR") or "?"
            differences.append((owner, number, a, b))
    print(f"{tag}: {compared} references compared, {len(differences)} differ")
    for owner, number, a, b in differences[:args.show]:
        print(f"  reference {owner.decode()} (NR {number}): ours {a!r}, peer {b!r}")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())

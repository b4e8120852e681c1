#!/usr/bin/env python3
"""Prints each code page's character for the bytes 0x80..0xFF as Python's codecs decode them:
one line per page, its $DWGCODEPAGE name and 128 hexadecimal code points. A byte the code page
leaves undefined stands for the character of the same number (what the platform's conversion
gives). The known answers of the code-page tables' test."""
import sys

NAMES = sys.argv[1:]


def codec(name):
    if name.startswith("ANSI_"):
        return "cp" + name[5:]
    if name.startswith("DOS"):
        return "cp" + name[3:]
    raise SystemExit("no codec for " + name)


for name in NAMES:
    points = []
    for byte in range(0x80, 0x100):
        try:
            points.append(ord(bytes([byte]).decode(codec(name))))
        except UnicodeDecodeError:
            points.append(byte)
    print(name, " ".join("%04X" % p for p in points))

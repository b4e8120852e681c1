#!/usr/bin/python3
"""Checks the include arrows against the layout table of README.md.

The table lists the folders from the bottom layer up; its column "Includes" names the folders
whose headers the folder's files (tests included) may include. A folder may only name folders
listed before it, so the arrows run one way. Production files include no test double (testing/).
Usage: layering_test.py SOURCE_DIR
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
readme = (root / "README.md").read_text(encoding="utf-8")
section = readme.split("## Layout", 1)[1].split("\n## ", 1)[0]

order = []    # folders, bottom layer first
allowed = {}  # folder -> folders it may include
for line in section.splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) != 3 or not cells[0].startswith("`"):
        continue
    folders = re.findall(r"`([a-z_]+)/`", cells[0])
    uses = set(re.findall(r"`([a-z_]+)/`", cells[2]))
    for folder in folders:
        order.append(folder)
        allowed[folder] = uses

faults = []
if not order:
    faults.append("README.md: no layout table with an Includes column")
for i, folder in enumerate(order):
    for used in sorted(allowed[folder] - set(order[:i])):
        faults.append(f"README.md: {folder}/ may include {used}/, which is not listed below it")

include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]*)"', re.MULTILINE)
for path in sorted(root.glob("*/**/*")):
    if path.suffix not in (".h", ".cpp") or path.relative_to(root).parts[0].startswith("build"):
        continue
    relative = path.relative_to(root)
    folder = relative.parts[0]
    if folder not in allowed:
        faults.append(f"{relative}: folder {folder}/ is missing from the layout table")
        continue
    is_test = (path.stem.endswith("_test") or "testing" in relative.parts
               or folder in ("tests", "bench", "fuzz") or relative.parts[:2] == ("windows", "tests"))
    for used, rest in include.findall(path.read_text(encoding="utf-8", errors="replace")):
        if used != folder and used not in allowed[folder]:
            faults.append(f"{relative}: includes {used}/{rest}, but {folder}/ may not include {used}/")
        if not is_test and rest.startswith("testing/"):
            faults.append(f"{relative}: production code includes the test double {used}/{rest}")

for fault in faults:
    print(fault)
print(f"layering: {len(order)} folders, {len(faults)} faults")
sys.exit(1 if faults else 0)

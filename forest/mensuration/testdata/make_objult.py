#!/usr/bin/env python3
"""Writes the sample volume tables shipped in data/ObjULT/.

No official tabular volume tables are at hand, so the shipped set is
synthetic: each cell is the stem volume of this program's own equations
(ref_volumes.py) for the table's species, in hundredths of m3, left empty
where the height does not fit the diameter. HT_VV.txt holds a form height
(volume over basal area, hundredths of m) by height. Replace the folder
with real tables when they are available; the layout stays the same.

    python3 make_objult.py [REPOSITORY_ROOT]
"""
import math
import os
import sys

from ref_volumes import stem_volume

# table name, volume type, scale, description
TABLES = [
    ("SM", 0, 1.00, "smrk"),
    ("BO_41", 1, 0.97, "borovice do 80 let"),
    ("BO_81", 1, 1.00, "borovice od 81 let"),
    ("JD_41", 3, 0.97, "jedle do 80 let"),
    ("JD_81", 3, 1.00, "jedle 81 až 120 let"),
    ("JD_121", 3, 1.02, "jedle od 121 let"),
    ("DB", 4, 1.00, "dub"),
    ("BK", 5, 1.00, "buk"),
]
DIAMETERS = range(8, 64, 4)
HEIGHTS = range(6, 42, 2)
FORM_HEIGHTS = range(4, 42, 2)


def fits(d, h):
    return 0.35 * d + 2 <= h <= 1.4 * d + 6


def write(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1250"))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..", "..")
    folder = os.path.join(root, "data", "ObjULT")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "ULT_Dreviny.txt"), ["%s\t%s" % (name, text) for name, _, _, text in TABLES])
    vv = ["VV\t" + "\t".join(str(h) for h in FORM_HEIGHTS)]
    for name, vtype, scale, _ in TABLES:
        cells = []
        for h in FORM_HEIGHTS:
            d = 1.1 * h + 4
            v = stem_volume(vtype, d, h) * scale
            g = math.pi * d * d / 40000
            cells.append(str(round(100 * v / g)) if v > 0 and h >= 6 else "")
        vv.append(name + "\t" + "\t".join(cells))
    write(os.path.join(folder, "HT_VV.txt"), vv)
    for name, vtype, scale, _ in TABLES:
        lines = ["D/H\t" + "\t".join(str(h) for h in HEIGHTS)]
        for d in DIAMETERS:
            cells = [str(round(100 * stem_volume(vtype, d, h) * scale)) if fits(d, h) else "" for h in HEIGHTS]
            lines.append(str(d) + "\t" + "\t".join(cells).rstrip("\t"))
        write(os.path.join(folder, "HT_%s.txt" % name), lines)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The generated map through mapcsv into model files and back.

    check_mapcsv.py MAPCSV PLAN.s3db WORK_DIR

- the lines and the stand groups of a generated map (300 cells) written to
  model files and back give the same shapes and attributes (the lines the
  same bytes), and shapely's polygonize of the lines gives the stand groups'
  faces;
- the variant of the sample unit has one stand group polygon per row of the
  plan database's table ps (read here with Python's sqlite3), with its
  codes, the polygons tiling the map without overlaps;
- a CSV file with a fault on its third line is refused with exit status 1,
  the line named, and no model file written.

Prints "OK: ..." and exits 0, or "FAIL: ..." and exits 1.
"""
import os
import sqlite3
import subprocess
import sys

from shapely import wkt as shapely_wkt
from shapely.ops import polygonize, unary_union

HERE = os.path.dirname(os.path.abspath(__file__))


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def run(args):
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        fail("%s ended with %d: %s" % (" ".join(args[:2]), r.returncode, r.stderr.strip()[:300]))


def rows(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    head = lines[0].split(";")
    return [dict(zip(head, l.split(";"))) for l in lines[1:] if l]


def main():
    mapcsv, plan, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    gen = os.path.join(HERE, "genforestmap.py")
    p = lambda name: os.path.join(work, name)

    run([sys.executable, gen, "--cells", "300", "--seed", "3", "--bend", "2", "--lines", p("lines.csv"),
         "--polygons", p("polygons.csv")])
    for name in ("lines", "polygons"):
        run([mapcsv, "tomodel", p(name + ".csv"), p(name + ".kvr")])
        run([mapcsv, "tocsv", p(name + ".kvr"), p(name + "-back.csv")])
    with open(p("lines.csv"), "rb") as a, open(p("lines-back.csv"), "rb") as b:
        if a.read() != b.read():
            fail("the lines came back from the model file changed (%s)" % p("lines-back.csv"))
    sent, back = rows(p("polygons.csv")), rows(p("polygons-back.csv"))
    if len(sent) != len(back):
        fail("%d stand groups went into the model file, %d came back" % (len(sent), len(back)))
    for s, b in zip(sent, back):
        for key in ("id", "odd", "dil", "por", "psk"):
            if s[key] != b[key]:
                fail("stand group %s: %s %r came back as %r" % (s["id"], key, s[key], b[key]))
        if not shapely_wkt.loads(s["wkt"]).equals_exact(shapely_wkt.loads(b["wkt"]), 0):
            fail("stand group %s came back with another shape" % s["id"])
    faces = list(polygonize([shapely_wkt.loads(r["wkt"]) for r in rows(p("lines.csv"))]))
    if len(faces) != len(sent):
        fail("polygonize of the lines gives %d faces for %d stand groups" % (len(faces), len(sent)))

    run([sys.executable, gen, "--unit", plan, "--lines", p("unit-lines.csv"), "--polygons", p("unit.csv")])
    con = sqlite3.connect("file:%s?mode=ro" % plan, uri=True)
    want = sorted((int(o), (d or "").strip(), (r or "").strip(), (s or "").strip())
                  for o, d, r, s in con.execute("SELECT ODD, DIL, POR, PSK FROM ps"))
    con.close()
    unit = rows(p("unit.csv"))
    got = sorted((int(r["odd"]), r["dil"], r["por"], r["psk"]) for r in unit)
    if got != want:
        fail("the unit's map has %d stand groups, ps %d rows, or their codes differ" % (len(got), len(want)))
    # Each stand group's thematic attributes as the plan database has them.
    con = sqlite3.connect("file:%s?mode=ro" % plan, uri=True)
    for r in unit:
        key = (int(r["odd"]), r["dil"], r["por"], r["psk"])
        where = "ODD=? AND trim(DIL)=? AND trim(POR)=?"
        slt = con.execute("SELECT trim(SLT) FROM ps WHERE %s AND trim(PSK)=?" % where, key).fetchone()[0]
        maj = con.execute("SELECT trim(MAJ_KOD) FROM porost WHERE %s" % where, key[:3]).fetchone()[0]
        storey = con.execute("SELECT trim(HS), VEK FROM etaz WHERE %s AND trim(PSK)=? ORDER BY ETAZ_PP DESC, ETAZ"
                             % where, key).fetchone()
        hs, age = storey if storey else ("", 0)
        want_vt = str((age + 19) // 20) if age else "0"
        got_attrs = (r.get("slt"), r.get("hs"), r.get("vt"), r.get("maj"))
        if got_attrs != (slt or "", hs or "", want_vt, maj or ""):
            fail("stand group %s: attributes %r, the plan has %r" % (key, got_attrs, (slt, hs, want_vt, maj)))
    con.close()
    for name in ("slt", "hs", "vt", "maj"):
        if len({r[name] for r in unit}) < 3:
            fail("the unit's stand groups have fewer than three values of %s" % name)
    shapes = [shapely_wkt.loads(r["wkt"]) for r in unit]
    total = sum(s.area for s in shapes)
    whole = unary_union(shapes)
    if abs(whole.area - total) > 1e-6 * total:
        fail("the unit's stand groups overlap: %.3f m2 in all, %.3f covered" % (total, whole.area))

    with open(p("bad.csv"), "w", encoding="utf-8") as f:
        f.write("id;wkt\n1;POINT (1 2)\n2;LINESTRING (1 2)\n")
    r = subprocess.run([mapcsv, "tomodel", p("bad.csv"), p("bad.kvr")], capture_output=True, text=True)
    if r.returncode != 1 or "řádek 3: linie má méně než dva body" not in r.stderr or os.path.exists(p("bad.kvr")):
        fail("a faulty file: status %d, %r" % (r.returncode, r.stderr.strip()))

    print("OK: %d stand groups and %d lines through model files; the unit's %d stand groups"
          % (len(sent), len(rows(p("lines.csv"))), len(unit)))


if __name__ == "__main__":
    main()

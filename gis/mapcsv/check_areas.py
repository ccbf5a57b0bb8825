#!/usr/bin/python3
"""Areas built by the engine from a generated map against GEOS polygonize.

    check_areas.py MAPCSV KAVRA WORK_DIR [CELLS]

Generates the boundary lines of a forest-like map (genforestmap.py beside
this file: dangles, enclaves, pockets that touch their host's boundary at
one point and line ends a few centimetres off their nodes), turns them into a model file (mapcsv), runs areas.oil in kavra (the
lines joined with a snap distance of 10 cm, the faces traced into areas with
holes and label points, the areas saved to a model file), writes the areas
out as CSV with WKT (mapcsv) and compares them with shapely's polygonize of
the same lines, their near-miss ends snapped onto the nodes they missed:

- the same number of faces;
- every face's area equal to 1e-6 relative, matched face to face (a face
  with a snapped node on its boundary to the strip SNAP wide along it:
  joining snaps a later line onto an earlier one, so which of the two
  points stays depends on the order of the lines);
- every area a valid polygon (GEOS's rules: a host touching its pocket
  has it as a hole, not a ring that touches itself);
- the same holes in the same faces (their count and areas);
- no dangle in any area's boundary;
- every label point inside its area.

Prints "OK: ..." and exits 0, or "FAIL: ..." and exits 1.
Needs Debian's python3 with python3-shapely.
"""
import os
import subprocess
import sys
import warnings

from shapely import wkt as shapely_wkt
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize
from shapely.strtree import STRtree

# shapely 1.8 warns of its 2.0 interface on every STRtree.
warnings.filterwarnings("ignore", message="STRtree will be changed")

HERE = os.path.dirname(os.path.abspath(__file__))
NEAR_MISS = 4
# Stand groups inside another touching its boundary at one point: the
# host's face touches itself there.
POCKETS = 3
SNAP = 0.1
REL = 1e-6


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def run(args, log):
    with open(log, "w") as out:
        r = subprocess.run(args, stdout=out, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        fail("%s ended with %d (see %s)" % (os.path.basename(args[0]), r.returncode, log))


def read_csv(path):
    """Rows of a ";"-separated file as dicts (the files here quote nothing)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    head = lines[0].split(";")
    rows = []
    for line in lines[1:]:
        if not line.strip():
            continue
        fields = line.split(";")
        if len(fields) != len(head):
            fail("%s: a row of %d fields under a header of %d" % (path, len(fields), len(head)))
        rows.append(dict(zip(head, fields)))
    return rows


def reference_faces(lines):
    """GEOS polygonize of the lines, each end that lies within SNAP of a
    node (an end shared by two lines or more) moved onto it first; and the
    nodes that took such an end. Joining snaps a later line onto an earlier
    one, so which of the two points stays depends on the order of the
    lines: a face at such a node may differ by the strip its boundary moved
    by, at most SNAP wide."""
    count = {}
    for l in lines:
        for e in (l.coords[0], l.coords[-1]):
            count[e] = count.get(e, 0) + 1
    nodes = [Point(e) for e, k in count.items() if k >= 2]
    tree = STRtree(nodes)

    def onto_node(e):
        if count[e] >= 2:
            return e
        near = [n for n in tree.query(Point(e).buffer(SNAP)) if n.distance(Point(e)) <= SNAP]
        if not near:
            return e
        return min(near, key=lambda n: n.distance(Point(e))).coords[0]

    snapped = []
    moved = []
    for l in lines:
        coords = list(l.coords)
        for i in (0, -1):
            to = onto_node(coords[i])
            if to != coords[i]:
                moved.append(Point(to))
            coords[i] = to
        snapped.append(LineString(coords))
    return list(polygonize(snapped)), moved


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    mapcsv, kavra, work = sys.argv[1:4]
    cells = int(sys.argv[4]) if len(sys.argv) > 4 else 400
    os.makedirs(work, exist_ok=True)
    lines_csv = os.path.join(work, "lines.csv")
    lines_kvr = os.path.join(work, "lines.kvr")
    areas_kvr = os.path.join(work, "areas.kvr")
    areas_csv = os.path.join(work, "areas.csv")
    for p in (lines_kvr, areas_kvr, areas_csv):
        if os.path.exists(p):
            os.remove(p)

    run([sys.executable, os.path.join(HERE, "genforestmap.py"), "--cells", str(cells), "--seed", "45",
         "--near-miss", str(NEAR_MISS), "--pockets", str(POCKETS), "--lines", lines_csv],
        os.path.join(work, "gen.log"))
    run([mapcsv, "tomodel", lines_csv, lines_kvr], os.path.join(work, "tomodel.log"))
    with open(os.path.join(HERE, "areas.oil"), encoding="utf-8-sig") as f:
        script = f.read().replace("@LINES@", lines_kvr).replace("@AREAS@", areas_kvr)
    oil = os.path.join(work, "areas.oil")
    with open(oil, "w", encoding="utf-8") as f:
        f.write(script)
    run([kavra, oil], os.path.join(work, "kavra.log"))
    with open(os.path.join(work, "kavra.log"), encoding="utf-8", errors="replace") as f:
        errors = [l for l in f if l.startswith("ERROR ")]
    if errors:
        fail("the script failed: " + errors[0].strip())
    run([mapcsv, "tocsv", areas_kvr, areas_csv], os.path.join(work, "tocsv.log"))
    print(compare(lines_csv, areas_csv))


def compare(lines_csv, areas_csv):
    """What the areas are, or fail() at the first difference."""
    rows = read_csv(lines_csv)
    lines = [shapely_wkt.loads(r["wkt"]) for r in rows]
    dangles = [l for l, r in zip(lines, rows) if r["kind"] == "visici"]
    expected, moved = reference_faces(lines)
    near = STRtree(moved) if moved else None

    def tolerance(face):
        """1e-6 of the area, or, for a face with a snapped node on its
        boundary, the strip SNAP wide along it."""
        if near is not None and any(p.distance(face.exterior) <= SNAP for p in near.query(face.buffer(SNAP))):
            return SNAP * face.exterior.length
        return REL * face.area

    ours = []
    for r in read_csv(areas_csv):
        shape = shapely_wkt.loads(r["wkt"])
        if shape.geom_type != "Polygon":
            fail("area %s is a %s, not one polygon" % (r.get("id", "?"), shape.geom_type))
        if not shape.is_valid:
            fail("area %s is not a valid polygon" % r.get("id", "?"))
        ours.append((shape, Point(float(r["popis_x"]), float(r["popis_y"]))))

    if len(ours) != len(expected):
        fail("%d areas, polygonize gives %d faces" % (len(ours), len(expected)))

    # Each face of the reference matched to the one of ours holding its
    # representative point; every face of ours used once.
    tree = STRtree([s for s, _ in ours])
    index = {id(s): i for i, (s, _) in enumerate(ours)}
    used = set()
    for face in expected:
        inside = face.representative_point()
        found = [index[id(s)] for s in tree.query(inside) if s.contains(inside)]
        if len(found) != 1:
            fail("the face around %s lies in %d areas of ours" % (inside.wkt, len(found)))
        i = found[0]
        if i in used:
            fail("two faces of polygonize lie in the area around %s" % inside.wkt)
        used.add(i)
        shape = ours[i][0]
        if abs(shape.area - face.area) > tolerance(face):
            fail("the face around %s: area %.6f, polygonize %.6f" % (inside.wkt, shape.area, face.area))
        want = sorted(Polygon(h).area for h in face.interiors)
        got = sorted(Polygon(h).area for h in shape.interiors)
        if len(want) != len(got) or any(abs(a - b) > REL * a for a, b in zip(want, got)):
            # Enclaves are closed lines no other line meets: never snapped.
            fail("the face around %s: holes %s, polygonize %s" % (inside.wkt, got, want))

    for shape, label in ours:
        if not shape.contains(label):
            fail("label point %s outside its area" % label.wkt)
    for d in dangles:
        free = Point(d.coords[-1])
        for s in tree.query(free):
            if s.boundary.distance(free) < 1e-6:
                fail("the dangle ending at %s is part of an area's boundary" % free.wkt)

    holes = sum(len(s.interiors) for s, _ in ours)
    return ("OK: %d areas (%d holes) as polygonize, %d dangles dropped, every label point inside"
            % (len(ours), holes, len(dangles)))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes a forest-like map in the national grid as CSV with a WKT column.

The map is a Voronoi tessellation of stand groups: the cells of the seeds
drawn inside an irregular outline (seeds drawn around it at the same
density bound them, so the map's edge runs along cell boundaries), grouped
into stands, sub-compartments and compartments by nearest seeds of coarser
tessellations; cell corners closer than a metre are made one. Its boundaries are written as shared lines,
each boundary piece once and split at the nodes, with a few dangles (lines
going from a node into a stand group and ending there), enclaves (a small
stand group wholly inside another, its boundary a closed line) and, when
asked, near-miss ends (a line end moved a few centimetres off its node, for
the snapping of line joining). The same seed and arguments give the same
bytes.

    genforestmap.py --cells N [--seed S] [--dangles K] [--enclaves K]
                    [--pockets K] [--near-miss K] [--bend K] --lines LINES.csv
                    [--polygons POLYGONS.csv]
    genforestmap.py --unit PLAN.s3db [--seed S] --lines ... --polygons ...

--bend: K vertices along every edge between two nodes, bent a little off
the straight line, as a surveyed boundary has them.

--pockets: K stand groups inside another that touch its boundary at one
vertex (written as enclaves: the host holds each as a hole touching its
outer ring there), so that the host's boundary touches itself.

--unit: one stand-group polygon per stand group of the unit's plan database
(table ps) whose area is the group's area in the plan (PSK_P): the unit's
rectangle split into compartments, sub-compartments, stands and stand
groups in rows of near squares on whole metres, every boundary piece bent
in a wave that keeps the areas on both its sides (--bend vertices a
segment, 4 by default); with its compartment, sub-compartment, stand and
stand-group codes, so that records can be joined to the map, and the attributes the
project's thematic maps colour it by: its forest type group (slt), the
management set (hs) and the age class (vt: 1 for 1 to 20 years, 2 for 21
to 40 ..., 0 without an age) of its main storey (the one of the largest
area), and its stand's owner (maj).

Lines: "id;kind;wkt" with kind "hranice" (a boundary piece), "visici" (a
dangle) or "enklava" (the closed boundary of an enclave). Polygons:
"id;odd;dil;por;psk;wkt" ("id;odd;dil;por;psk;slt;hs;vt;maj;wkt" with
--unit), the stand groups as they are meant (a host of an
enclave with its hole); with --near-miss the polygons are those of the lines
before the ends were moved.

Needs Debian's python3 with python3-numpy, python3-scipy and python3-shapely.
"""
import argparse
import math
import sqlite3
import sys

import numpy as np
from scipy.spatial import Voronoi, cKDTree
from shapely.geometry import LineString, MultiLineString, Point, Polygon
from shapely.ops import linemerge, polygonize, unary_union
from shapely.prepared import prep

# The middle of the map in the national grid (both axes negative) and the
# mean area of a stand group in square metres.
CENTRE_X = -750000.0
CENTRE_Y = -1050000.0
CELL_AREA = 15000.0
# No boundary piece between two nodes is shorter (metres).
MIN_EDGE = 1.0


def fmt(v):
    """A coordinate with millimetres, no trailing noise."""
    s = "%.3f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def wkt_coords(coords):
    return ", ".join("%s %s" % (fmt(x), fmt(y)) for x, y in coords)


def wkt_line(coords):
    return "LINESTRING (%s)" % wkt_coords(coords)


def wkt_polygon(poly):
    rings = [poly.exterior] + list(poly.interiors)
    return "POLYGON (%s)" % ", ".join("(%s)" % wkt_coords(r.coords) for r in rings)


def snap(v):
    """Rounds to a millimetre, as written: neighbours then share vertices."""
    return round(v, 3)


def boundary_polygon(rng, area):
    """An irregular star-shaped outline of about the given area."""
    n = 48
    radius = math.sqrt(area / math.pi)
    angles = np.linspace(0.0, 2 * math.pi, n, endpoint=False)
    wobble = 1.0 + 0.18 * np.sin(3 * angles + rng.uniform(0, 6.28)) + rng.uniform(-0.08, 0.08, n)
    pts = [(snap(CENTRE_X + radius * w * math.cos(a)), snap(CENTRE_Y + radius * w * math.sin(a)))
           for a, w in zip(angles, wobble)]
    poly = Polygon(pts)
    # Scaled so that its area is the one asked for.
    k = math.sqrt(area / poly.area)
    return Polygon([(snap(CENTRE_X + (x - CENTRE_X) * k), snap(CENTRE_Y + (y - CENTRE_Y) * k))
                    for x, y in pts])


def bent_edge(a, b, bend, key, slope):
    """bend vertices between a and b, off the straight line by at most
    slope times the way to the nearer end (so that two edges of a node
    cannot meet when slope is below a third of their angle), drawn from the
    edge's own seed: both cells of an edge get the same vertices."""
    r = np.random.default_rng(key)
    dx, dy = b[0] - a[0], b[1] - a[1]
    if math.hypot(dx, dy) < 2.0 or slope <= 0:
        return []
    out = []
    for k in range(1, bend + 1):
        t = k / (bend + 1)
        off = r.uniform(-slope, slope) * min(t, 1 - t)
        out.append((snap(a[0] + t * dx - off * dy), snap(a[1] + t * dy + off * dx)))
    return out


def voronoi_cells(rng, outline, count, bend=0):
    """The Voronoi cells of count seeds inside outline, each with its seed.
    Seeds are drawn at the same density around the outline too, so the
    map's edge follows cell boundaries and neighbours share every vertex.
    None when the cells do not make one area without holes (the caller
    draws again)."""
    minx, miny, maxx, maxy = outline.bounds
    w, h = maxx - minx, maxy - miny
    ex0, ey0, ex1, ey1 = minx - 0.25 * w, miny - 0.25 * h, maxx + 0.25 * w, maxy + 0.25 * h
    batch = int(count / outline.area * (ex1 - ex0) * (ey1 - ey0)) + 16
    inside, outside = [], []
    test = prep(outline)
    while len(inside) < count:
        for x, y in zip(rng.uniform(ex0, ex1, batch), rng.uniform(ey0, ey1, batch)):
            if test.contains(Point(x, y)):
                if len(inside) < count:
                    inside.append((x, y))
            else:
                outside.append((x, y))
    # A far frame of points bounds every region of the drawn seeds.
    span = max(w, h) * 4
    cx, cy = (minx + maxx) / 2, (miny + maxy) / 2
    frame = [(cx + span * math.cos(a), cy + span * math.sin(a))
             for a in np.linspace(0, 2 * math.pi, 16, endpoint=False)]
    vor = Voronoi(np.array(inside + outside + frame))
    vertices = np.round(vor.vertices, 3)
    # Vertices closer than MIN_EDGE become one (the first of them): a
    # surveyed map has no boundary pieces of a few centimetres, which
    # joining with a snap distance would take away.
    same = list(range(len(vertices)))

    def root(v):
        while same[v] != v:
            same[v] = same[same[v]]
            v = same[v]
        return v

    for a, b in sorted(cKDTree(vertices).query_pairs(MIN_EDGE)):
        ra, rb = root(a), root(b)
        if ra != rb:
            same[max(ra, rb)] = min(ra, rb)
    regions = []
    for i in range(count):
        region = vor.regions[vor.point_region[i]]
        if -1 in region:
            return None
        merged = []
        for v in (root(v) for v in region):
            if not merged or merged[-1] != v:
                merged.append(v)
        while len(merged) > 1 and merged[0] == merged[-1]:
            merged.pop()
        if len(merged) < 3:
            return None
        regions.append(merged)
    salt = int(rng.integers(1 << 30))
    # The smallest angle between two edges at each vertex bounds how far
    # the edges of that vertex may bend.
    slope = {}
    if bend:
        ways = {}
        for v, w in vor.ridge_vertices:
            if v >= 0 and w >= 0 and root(v) != root(w):
                v, w = root(v), root(w)
                for a, b in ((v, w), (w, v)):
                    d = vertices[b] - vertices[a]
                    ways.setdefault(a, []).append(math.atan2(d[1], d[0]))
        for v, angles in ways.items():
            angles.sort()
            gaps = [b - a for a, b in zip(angles, angles[1:])] + [angles[0] + 2 * math.pi - angles[-1]]
            slope[v] = min(0.1, math.tan(min(gaps) / 3))
    cells = []
    for i, region in enumerate(regions):
        ring = []
        for j, v in enumerate(region):
            w = region[(j + 1) % len(region)]
            ring.append(tuple(vertices[v]))
            if bend:
                lo, hi = min(v, w), max(v, w)
                mid = bent_edge(tuple(vertices[lo]), tuple(vertices[hi]), bend, (salt, lo, hi),
                                min(slope.get(lo, 0), slope.get(hi, 0)))
                ring.extend(mid if v == lo else mid[::-1])
        cells.append((np.array(inside[i]), Polygon(ring)))
    if not all(p.is_valid for _, p in cells):
        return None
    whole = unary_union([p for _, p in cells])
    if whole.geom_type != "Polygon" or len(whole.interiors) > 0:
        return None
    return cells


def squarified(items, rect):
    """Rectangles of whole metres for (key, area) items that fill rect
    (x0, y0, x1, y1), each in proportion to its area, laid out in rows
    that keep them near square (the squarified treemap); {key: rect}."""
    items = sorted(items, key=lambda kv: -kv[1])
    out = {}
    x0, y0, x1, y1 = rect
    while items:
        w, h = x1 - x0, y1 - y0
        short = min(w, h)
        total = sum(a for _, a in items)
        factor = w * h / total if total > 0 else 0.0

        def worst(row):
            s = sum(a for _, a in row) * factor
            return max(max(short * short * a * factor / (s * s), s * s / (short * short * a * factor))
                       for _, a in row)

        row = [items[0]]
        while len(row) < len(items) and worst(row + [items[len(row)]]) <= worst(row):
            row.append(items[len(row)])
        items = items[len(row):]
        s = sum(a for _, a in row) * factor
        if items:
            thick = max(1, min(round(s / short), (w if w >= h else h) - 1))
        else:
            thick = w if w >= h else h
        rs = sum(a for _, a in row)
        done = 0.0
        pos = y0 if w >= h else x0
        end = y1 if w >= h else x1
        for i, (key, a) in enumerate(row):
            done += a
            # Every cell at least a metre across, however small its share.
            nxt = end if i == len(row) - 1 else min(
                max(pos + 1, round((y0 if w >= h else x0) + short * done / rs)), end - (len(row) - 1 - i))
            out[key] = (x0, pos, x0 + thick, nxt) if w >= h else (pos, y0, nxt, y0 + thick)
            pos = nxt
        if w >= h:
            x0 += thick
        else:
            y0 += thick
    return out


def wave_line(coords, bend, rng, limit=6.0):
    """The line with bend vertices added along every segment, off it in a
    wave that is odd about the segment's middle: what the wave takes from
    the area on one side of the segment it gives back on the same side, so
    that the areas on both sides stay as they were."""
    out = [coords[0]]
    for a, b in zip(coords, coords[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        if bend > 0 and length >= 8.0:
            amp = min(0.04 * length, 6.0, limit)
            half = [float(v) for v in rng.uniform(0.3, 1.0, bend // 2) * rng.choice([-1.0, 1.0])]
            offs = half + ([0.0] if bend % 2 else []) + [-v for v in reversed(half)]
            for k, o in enumerate(offs, start=1):
                t = k / (bend + 1)
                off = amp * o / length
                out.append((snap(a[0] + t * dx - off * dy), snap(a[1] + t * dy + off * dx)))
        out.append(b)
    return out


def unit_cells(rng, codes, areas, bend):
    """One cell per stand group of the unit whose area is the group's area
    in the plan: the unit's rectangle split into compartments, their
    sub-compartments, stands and stand groups in rows of near squares (a
    squarified treemap on whole metres), every boundary piece then bent in
    an area-keeping wave. In the order of codes."""
    total = sum(areas)
    width = max(1, round(math.sqrt(total * 1.3)))
    height = max(1, round(total / width))
    x0, y0 = round(CENTRE_X - width / 2), round(CENTRE_Y - height / 2)
    rects = {}

    def split(level, keys, rect):
        # keys: indexes of the cells under this node; level 0..3 the code
        # part that tells the children apart.
        if level == 4:
            rects[keys[0]] = rect
            return
        groups = {}
        for i in keys:
            groups.setdefault(codes[i][:level + 1], []).append(i)
        parts = squarified([(k, sum(areas[i] for i in v)) for k, v in groups.items()], rect)
        for k, v in groups.items():
            split(level + 1, v, parts[k])

    split(0, list(range(len(codes))), (x0, y0, x0 + width, y0 + height))
    boxes = [Polygon([(a, b), (c, b), (c, d), (a, d)]) for a, b, c, d in (rects[i] for i in range(len(codes)))]
    merged = linemerge(unary_union([p.exterior for p in boxes]))
    lines = list(merged.geoms) if isinstance(merged, MultiLineString) else [merged]
    lines.sort(key=lambda l: (l.coords[0], l.coords[-1]))
    # A line between narrow cells bends by at most 0.4 of the narrowest
    # cell it borders, so that the waves of its two sides never cross.
    box_grid = {}
    step = 200.0
    for i, (a, b, c, d) in enumerate(rects[k] for k in range(len(codes))):
        for gx in range(int(a // step), int(c // step) + 1):
            for gy in range(int(b // step), int(d // step) + 1):
                box_grid.setdefault((gx, gy), []).append(i)

    def room(line):
        lx0, ly0, lx1, ly1 = line.bounds
        near = set()
        for gx in range(int(lx0 // step), int(lx1 // step) + 1):
            for gy in range(int(ly0 // step), int(ly1 // step) + 1):
                near.update(box_grid.get((gx, gy), []))
        sides = [min(rects[i][2] - rects[i][0], rects[i][3] - rects[i][1]) for i in near if boxes[i].intersects(line)]
        return 0.4 * min(sides) if sides else 6.0

    bent = [LineString(wave_line([(snap(x), snap(y)) for x, y in l.coords], bend, rng, room(l))) for l in lines]
    faces = list(polygonize(bent))
    # The faces by the squares of a coarse grid their bounds touch.
    grid = {}
    for j, f in enumerate(faces):
        fx0, fy0, fx1, fy1 = f.bounds
        for gx in range(int(fx0 // step), int(fx1 // step) + 1):
            for gy in range(int(fy0 // step), int(fy1 // step) + 1):
                grid.setdefault((gx, gy), []).append(j)
    cells = []
    for i, (a, b, c, d) in enumerate(rects[i] for i in range(len(codes))):
        centre = Point((a + c) / 2, (b + d) / 2)
        near = grid.get((int(centre.x // step), int(centre.y // step)), [])
        hits = [faces[j] for j in near if faces[j].contains(centre)]
        if len(hits) != 1:
            # A narrow cell whose bent border has crossed its centre: its
            # face is the one that covers most of its rectangle.
            seen = set()
            for gx in range(int(a // step), int(c // step) + 1):
                for gy in range(int(b // step), int(d // step) + 1):
                    seen.update(grid.get((gx, gy), []))
            best = max(seen, key=lambda j: faces[j].intersection(boxes[i]).area, default=None)
            if best is None or faces[best].intersection(boxes[i]).area < 0.5 * boxes[i].area:
                sys.exit("genforestmap: stand group %d has %d faces" % (i, len(hits)))
            hits = [faces[best]]
        cells.append((np.array([centre.x, centre.y]), hits[0]))
    return cells


def group_codes(rng, seeds):
    """Compartment, sub-compartment, stand and stand-group codes of every
    cell, by the nearest seed of coarser random tessellations."""
    n = len(seeds)
    minx, miny = seeds.min(axis=0)
    maxx, maxy = seeds.max(axis=0)

    def nearest(count):
        count = max(1, min(n, count))
        pts = np.column_stack([rng.uniform(minx, maxx, count), rng.uniform(miny, maxy, count)])
        return cKDTree(pts).query(seeds)[1]

    odd = nearest(n // 15)
    dil = nearest(n // 6)
    por = nearest(n // 2)
    codes = [None] * n
    # Codes are given in the order of first appearance, so they are dense.
    odd_no, dil_no, por_no, psk_no = {}, {}, {}, {}
    for i in range(n):
        o = odd_no.setdefault(odd[i], len(odd_no) + 1)
        dkey = (o, dil[i])
        if dkey not in dil_no:
            dil_no[dkey] = chr(ord("A") + sum(1 for k in dil_no if k[0] == o) % 26)
        d = dil_no[dkey]
        pkey = (o, d, por[i])
        if pkey not in por_no:
            por_no[pkey] = 1 + sum(1 for k in por_no if k[0] == o and k[1] == d)
        p = por_no[pkey]
        psk_no[(o, d, p)] = psk_no.get((o, d, p), 0) + 1
        codes[i] = (o, d, str(p), str(psk_no[(o, d, p)]))
    return codes


def unit_codes(path):
    """The stand groups of a unit's plan database: (odd, dil, por, psk),
    and their areas in square metres."""
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        rows = con.execute("SELECT ODD, DIL, POR, PSK, PSK_P FROM ps ORDER BY ODD, DIL, POR, PSK, ID").fetchall()
    finally:
        con.close()
    codes = [(int(o), (d or "").strip(), (p or "").strip(), (s or "").strip()) for o, d, p, s, _ in rows]
    return codes, [max(float(a or 0), 0.01) * 10000.0 for *_, a in rows]


def age_class(age):
    """The age class of an age in years: 20 years a class, 0 for none."""
    return 0 if age is None or age <= 0 else (age + 19) // 20


def unit_attributes(path):
    """The thematic attributes of each stand group of a unit's plan database,
    by (odd, dil, por, psk): (slt, hs, vt, maj) as texts."""
    strip = lambda v: ("" if v is None else str(v)).strip()
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        owners = {(int(o), strip(d), strip(p)): strip(m)
                  for o, d, p, m in con.execute("SELECT ODD, DIL, POR, MAJ_KOD FROM porost")}
        main = {}
        for o, d, p, s, e, area, hs, age in con.execute(
                "SELECT ODD, DIL, POR, PSK, ETAZ, ETAZ_PP, HS, VEK FROM etaz ORDER BY ODD, DIL, POR, PSK, ETAZ, ID"):
            key = (int(o), strip(d), strip(p), strip(s))
            if key not in main or (area or 0) > main[key][0]:
                main[key] = (area or 0, strip(hs), age)
        attributes = {}
        for o, d, p, s, slt in con.execute("SELECT ODD, DIL, POR, PSK, SLT FROM ps"):
            key = (int(o), strip(d), strip(p), strip(s))
            _, hs, age = main.get(key, (0, "", None))
            attributes[key] = (strip(slt), hs, str(age_class(age)), owners.get(key[:3], ""))
    finally:
        con.close()
    return attributes


def boundary_lines(polys):
    """Every boundary piece once, split at the nodes (where three or more
    pieces meet, or two boundaries part)."""
    merged = linemerge(unary_union([p.exterior for p in polys]))
    lines = list(merged.geoms) if isinstance(merged, MultiLineString) else [merged]
    out = [[(snap(x), snap(y)) for x, y in l.coords] for l in lines]
    out.sort(key=lambda c: (c[0], c[-1], len(c)))
    return out


def add_enclaves(rng, cells, codes, count):
    """Puts a small polygon inside count cells that do not touch the outline;
    returns (host index, enclave polygon) pairs."""
    found = []
    order = rng.permutation(len(cells))
    for i in order:
        if len(found) >= count:
            break
        seed, poly = cells[i]
        inner = poly.buffer(-poly.length / 20)
        if inner.is_empty or inner.geom_type != "Polygon" or not inner.contains(Point(seed)):
            continue
        r = min(inner.exterior.distance(Point(seed)), math.sqrt(poly.area) / 6)
        if r < 2.0:
            continue
        sides = 7
        ring = [(snap(seed[0] + r * math.cos(2 * math.pi * k / sides + 0.3)),
                 snap(seed[1] + r * math.sin(2 * math.pi * k / sides + 0.3))) for k in range(sides)]
        enclave = Polygon(ring)
        if not poly.contains(enclave):
            continue
        found.append((i, enclave))
    return found


def add_pockets(rng, cells, count, taken):
    """Puts a small triangle into count cells (none of taken) with one
    corner on a vertex of the cell's boundary: a stand group the cell
    holds like an enclave, but touching the cell's boundary at that one
    point. Returns (host index, pocket polygon) pairs, each pocket's ring
    starting at the shared vertex."""
    found = []
    order = rng.permutation(len(cells))
    for i in order:
        if len(found) >= count:
            break
        if i in taken:
            continue
        seed, poly = cells[i]
        ring = list(poly.exterior.coords)[:-1]
        v = ring[int(rng.integers(len(ring)))]
        dx, dy = seed[0] - v[0], seed[1] - v[1]
        d = math.hypot(dx, dy)
        if d < 6.0:
            continue
        ux, uy = dx / d, dy / d
        r = d * 0.4
        a = math.radians(15)
        corners = [(snap(v[0] + r * (ux * math.cos(s * a) - uy * math.sin(s * a))),
                    snap(v[1] + r * (ux * math.sin(s * a) + uy * math.cos(s * a)))) for s in (1, -1)]
        pocket = Polygon([v] + corners)
        touch = pocket.intersection(poly.exterior)
        if not pocket.is_valid or not poly.covers(pocket) or touch.geom_type != "Point":
            continue
        if not Polygon(poly.exterior.coords, [pocket.exterior.coords]).is_valid:
            continue
        found.append((i, pocket))
    return found


def add_dangles(rng, cells, lines, count):
    """Lines from a node into a cell, ending inside it."""
    ends = {}
    for l in lines:
        for p in (l[0], l[-1]):
            ends[p] = ends.get(p, 0) + 1
    nodes = sorted(p for p, k in ends.items() if k >= 3)
    dangles = []
    if not nodes:
        return dangles
    tree = cKDTree(np.array([s for s, _ in cells]))
    for j in rng.permutation(len(nodes)):
        if len(dangles) >= count:
            break
        node = nodes[j]
        # The node's cells are among its nearest seeds.
        for k in tree.query(node, k=3)[1]:
            seed, poly = cells[k]
            end = (snap(node[0] + 0.3 * (seed[0] - node[0])), snap(node[1] + 0.3 * (seed[1] - node[1])))
            line = LineString([node, end])
            touch = line.intersection(poly.exterior)
            if poly.covers(line) and touch.geom_type == "Point" and touch.distance(Point(node)) < 1e-6:
                dangles.append([node, end])
                break
    return dangles


def move_ends(rng, lines, count):
    """Moves one end of count lines a few centimetres off its node."""
    moved = 0
    for j in rng.permutation(len(lines)):
        if moved >= count:
            break
        l = lines[j]
        if l[0] == l[-1] or len(l) < 3:
            continue
        angle = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.02, 0.05)
        x, y = l[-1]
        l[-1] = (snap(x + d * math.cos(angle)), snap(y + d * math.sin(angle)))
        moved += 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cells", type=int, default=0)
    ap.add_argument("--unit", help="the plan database of a unit: one polygon per stand group")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--dangles", type=int, default=-1, help="default: one per 200 cells, at least 3")
    ap.add_argument("--enclaves", type=int, default=-1, help="default: one per 200 cells, at least 3")
    ap.add_argument("--near-miss", type=int, default=0, help="line ends moved a few centimetres")
    ap.add_argument("--pockets", type=int, default=0,
                    help="stand groups inside another touching its boundary at one point")
    ap.add_argument("--bend", type=int, default=0, help="vertices added along every cell edge")
    ap.add_argument("--lines", required=True)
    ap.add_argument("--polygons")
    args = ap.parse_args()

    codes, areas = unit_codes(args.unit) if args.unit else (None, None)
    attributes = unit_attributes(args.unit) if args.unit else None
    count = len(codes) if codes is not None else args.cells
    if count < 4 or count > 2000000:
        ap.error("the map needs 4 to 2,000,000 cells")
    rng = np.random.default_rng(args.seed)
    if codes is not None:
        # The unit's stand groups with their areas in the plan, the groups
        # of a stand, the stands of a sub-compartment side by side.
        cells = unit_cells(rng, codes, areas, args.bend if args.bend > 0 else 4)
    else:
        outline = boundary_polygon(rng, count * CELL_AREA)
        cells = None
        for _ in range(50):
            cells = voronoi_cells(rng, outline, count, args.bend)
            if cells is not None:
                break
        if cells is None:
            sys.exit("genforestmap: no tessellation of one area without holes in 50 draws")
        codes = group_codes(rng, np.array([s for s, _ in cells]))
    default_extra = max(3, len(cells) // 200)
    enclaves = add_enclaves(rng, cells, codes, default_extra if args.enclaves < 0 else args.enclaves)
    if args.pockets > 0:
        enclaves += add_pockets(rng, cells, args.pockets, {i for i, _ in enclaves})
    if args.unit:
        enclaves = []  # every stand group of the unit is one cell, nothing more

    polys = [p for _, p in cells]
    lines = boundary_lines(polys)
    dangles = add_dangles(rng, cells, lines, default_extra if args.dangles < 0 else args.dangles)
    move_ends(rng, lines, args.near_miss)

    with open(args.lines, "w", encoding="utf-8", newline="\n") as f:
        f.write("id;kind;wkt\n")
        n = 0
        for l in lines:
            n += 1
            f.write("%d;hranice;%s\n" % (n, wkt_line(l)))
        for l in dangles:
            n += 1
            f.write("%d;visici;%s\n" % (n, wkt_line(l)))
        for _, e in enclaves:
            n += 1
            f.write("%d;enklava;%s\n" % (n, wkt_line(list(e.exterior.coords))))

    if args.polygons:
        holes = {}
        for i, e in enclaves:
            holes.setdefault(i, []).append(e)
        with open(args.polygons, "w", encoding="utf-8", newline="\n") as f:
            f.write("id;odd;dil;por;psk;slt;hs;vt;maj;wkt\n" if attributes is not None else "id;odd;dil;por;psk;wkt\n")
            n = 0
            for i, (_, p) in enumerate(cells):
                if i in holes:
                    p = Polygon(p.exterior.coords, [list(e.exterior.coords) for e in holes[i]])
                o, d, r, s = codes[i]
                n += 1
                extra = ""
                if attributes is not None:
                    extra = "".join(v + ";" for v in attributes.get((o, d, r, s), ("", "", "0", "")))
                f.write("%d;%d;%s;%s;%s;%s%s\n" % (n, o, d, r, s, extra, wkt_polygon(p)))
            # An enclave is a stand group of its host's stand, numbered on.
            last = {}
            for o, d, r, s in codes:
                last[(o, d, r)] = max(last.get((o, d, r), 0), int(s) if s.isdigit() else 0)
            for i, e in enclaves:
                o, d, r, _ = codes[i]
                last[(o, d, r)] += 1
                n += 1
                f.write("%d;%d;%s;%s;%d;%s\n" % (n, o, d, r, last[(o, d, r)], wkt_polygon(e)))


if __name__ == "__main__":
    main()

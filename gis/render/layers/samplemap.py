#!/usr/bin/python3
"""The sample map drawn end to end by a headless kavra run, and checked.

    samplemap.py mapserver KAVRA DATA_ROOT WORK_DIR
    samplemap.py styled KAVRA DATA_ROOT WORK_DIR [--keep IMAGE.png]
    samplemap.py model WORK_DIR

Every mode generates the forest-like map of gis/mapcsv (genforestmap.py,
a fixed seed, CELLS stand groups) and writes a kavra script that builds it
as a map of four layers: the stand groups as forest units
(Tgis_PorostniSkupina) with a colour index (a direct colour: a run of
kavra loads no palette file, so only the palette's first 16 colours are
there) and a symbol
(a plain fill, a few of them hatched), the boundary lines as exchange lines
with line symbols (compartment boundaries apart from stand-group
boundaries), the corner points of compartments as exchange points and the
stand-group codes as exchange texts in the stroke font at their label
points. Then the drawing script beside this file (samplemap.oil or
samplemap_plain.oil) draws the map into a PNG of SIZE pixels.

mapserver: the plain drawing (fills in the stand groups' colours, black
outlines, one pass) against MapServer's map2img drawing the same polygons
from a shapefile that ogr2ogr made from the same CSV, with the same extent,
size and colours. ImageMagick's compare counts the pixels that differ; a
differing pixel must lie within EDGE pixels of a boundary (MapServer
smooths its edges, and the two round a vertex to a pixel apart), and at
most 2.5 of them per pixel of the boundaries' length. Our outlines must
lie on MapServer's boundaries and cover them, and lie where MapServer's
are darkest, not a pixel aside. The same comparison must fail
for our drawing without its outlines and for it moved a pixel in each
direction.

styled: the full drawing, two passes (the areas, then the lines, points
and texts), checked at what it must show: the hatch's stripes and
background in the hatched stand groups, the dashes of the compartment
boundaries, a cross at each corner point and ink at each label; and the
same drawn tile by tile, which must match the drawing in one piece but for
edges a pixel aside near the seam.

model: writes the script that builds the map (model.oil, the map in the
variable M) and what a printed page of it must show (checks.txt: the map's
centre "X Y" on the first line, then "X Y R G B" for a point inside each
stand group filled plainly, away from its edges and its label, and the
colour there), for the print test of app/modules.

Prints "OK: ..." and exits 0, or "FAIL: ..." and exits 1. Needs Debian's
python3 with numpy, scipy and shapely, ImageMagick, and for mapserver
gdal-bin and mapserver-bin.
"""
import os
import random
import shutil
import subprocess
import sys

import numpy as np
from scipy import ndimage
from shapely import wkt as shapely_wkt
from shapely.geometry import Point
from shapely.ops import unary_union
from shapely.prepared import prep
from shapely.strtree import STRtree

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "..", "mapcsv", "genforestmap.py")
CELLS = 300
SEED = 47
SIZE = 2000
# Metres of the map a pixel shows: the map's 2.8 km fit the image.
MPP = 1.45
EDGE = 2

# Palette positions (data/PALETA.TXT) and symbol codes (data/Srafy.txt,
# data/linzn.txt) the map uses.
FOREST_COLOURS = [(12, 20, 12), (18, 26, 12), (22, 28, 16), (16, 24, 18), (20, 24, 10)]
CLEARING, CLEARING_HATCH = (28, 26, 18), 1001  # yellow background, dark green stripes
WETLAND, WETLAND_HATCH = (14, 24, 28), 1003  # cyan background, dark blue stripes
STAND_LINE, STAND_SYMBOL = 7, 1001
COMPARTMENT_LINE, COMPARTMENT_SYMBOL = 13, 1002
DANGLE_LINE, DANGLE_SYMBOL = 8, 1004
POINT_COLOUR = 11
TEXT_COLOUR = 4
TEXT_HEIGHT = 12.0  # metres
T30 = 8  # the text flag of heights in metres


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def run(args, log, env=None):
    with open(log, "w") as out:
        r = subprocess.run(args, stdout=out, stderr=subprocess.STDOUT, env=env)
    if r.returncode != 0:
        fail("%s ended with %d (see %s)" % (os.path.basename(args[0]), r.returncode, log))


def read_csv(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    head = lines[0].split(";")
    return [dict(zip(head, line.split(";"))) for line in lines[1:] if line.strip()]


# The engine's palette of a run that loads no palette file: the 16
# colours every palette begins with, as (r, g, b).
PALETTE = [(255, 255, 255), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
           (128, 64, 64), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
           (255, 0, 255), (0, 0, 0), (255, 255, 0), (192, 192, 192)]


def colour_index(colour):
    """The colour index of a colour: a palette position, or the direct
    colour of five bits a component, (r, g, b) in 0..31, which the engine
    keeps as the negative of its 15-bit value with the top bit set."""
    if isinstance(colour, int):
        return colour
    r, g, b = colour
    return ((-((r << 10) | (g << 5) | b)) & 0xFFFF) | 0x8000


def rgb(colour):
    """The (r, g, b) the engine draws a colour index in."""
    if isinstance(colour, int):
        return PALETTE[colour]
    return tuple(255 if c == 31 else c << 3 for c in colour)


# ---------------------------------------------------------------- the map


class Map:
    """The generated map with the colours, symbols, texts and points given
    to its parts."""

    def __init__(self, work):
        lines_csv = os.path.join(work, "lines.csv")
        self.polygons_csv = os.path.join(work, "polygons.csv")
        run([sys.executable, GENERATOR, "--cells", str(CELLS), "--seed", str(SEED), "--lines", lines_csv,
             "--polygons", self.polygons_csv], os.path.join(work, "gen.log"))
        rng = random.Random(SEED)
        self.groups = []
        for r in read_csv(self.polygons_csv):
            shape = shapely_wkt.loads(r["wkt"])
            kind = rng.random()
            if kind < 0.07:
                colour, symbol = CLEARING, CLEARING_HATCH
            elif kind < 0.12:
                colour, symbol = WETLAND, WETLAND_HATCH
            else:
                colour, symbol = rng.choice(FOREST_COLOURS), 1
            code = "%s%s%s" % (r["odd"], r["dil"].lower(), r["por"])
            self.groups.append({"shape": shape, "odd": r["odd"], "colour": colour, "symbol": symbol,
                                "code": code, "label": shape.representative_point()})
        tree = STRtree([g["shape"] for g in self.groups])
        index = {id(g["shape"]): g for g in self.groups}
        self.lines = []
        for r in read_csv(lines_csv):
            line = shapely_wkt.loads(r["wkt"])
            if r["kind"] == "visici":
                self.lines.append({"shape": line, "colour": DANGLE_LINE, "symbol": DANGLE_SYMBOL})
                continue
            middle = line.interpolate(0.5, normalized=True)
            sides = [index[id(s)] for s in tree.query(middle.buffer(0.01))
                     if s.boundary.distance(middle) < 0.01]
            compartment = len(sides) < 2 or len({g["odd"] for g in sides}) > 1
            self.lines.append({"shape": line,
                               "colour": COMPARTMENT_LINE if compartment else STAND_LINE,
                               "symbol": COMPARTMENT_SYMBOL if compartment else STAND_SYMBOL})
        # The corners of compartments: the nodes where three or more
        # compartment boundaries meet.
        ends = {}
        for l in self.lines:
            if l["symbol"] == COMPARTMENT_SYMBOL:
                for e in (l["shape"].coords[0], l["shape"].coords[-1]):
                    ends[e] = ends.get(e, 0) + 1
        self.points = sorted(e for e, k in ends.items() if k >= 3)
        whole = unary_union([g["shape"] for g in self.groups])
        minx, miny, maxx, maxy = self.bounds = whole.bounds
        self.centre = ((minx + maxx) / 2, (miny + maxy) / 2)
        if max(maxx - minx, maxy - miny) > (SIZE - 40) * MPP:
            fail("the map of %.0f x %.0f m does not fit the image" % (maxx - minx, maxy - miny))

    def pixel(self, x, y):
        """The pixel of a model point, as the engine's projection puts it:
        the centre on pixel SIZE/2, rounded."""
        cx, cy = self.centre
        return (int(round((x - cx) / MPP + SIZE / 2)), int(round((cy - y) / MPP + SIZE / 2)))

    def text_start(self, g):
        """Where a label starts so that its middle is about the label point."""
        p = g["label"]
        return (p.x - 0.45 * TEXT_HEIGHT * len(g["code"]), p.y - TEXT_HEIGHT / 2)


def num(v):
    s = "%.3f" % v
    return s.rstrip("0").rstrip(".")


def ring_lines(out, var, coords):
    """The vertices of a shape and its rectangle."""
    xs = [c[0] for c in coords]
    ys = [c[1] for c in coords]
    for x, y in coords:
        out.append("B = CREATE(2DCoordinate, v)")
        out.append('B.X = "%s"' % num(x))
        out.append('B.Y = "%s"' % num(y))
        out.append("%s.NextElement = B" % var)
    out.append('%s.MinX = "%s"' % (var, num(min(xs))))
    out.append('%s.MinY = "%s"' % (var, num(min(ys))))
    out.append('%s.Width = "%s"' % (var, num(max(xs) - min(xs))))
    out.append('%s.Height = "%s"' % (var, num(max(ys) - min(ys))))


def layer_rect(out, var, m):
    """A layer's rectangle: that of the whole map (adding an element to a
    layer does not grow it)."""
    minx, miny, maxx, maxy = m.bounds
    out.append('%s.MinX = "%s"' % (var, num(minx)))
    out.append('%s.MinY = "%s"' % (var, num(miny)))
    out.append('%s.Width = "%s"' % (var, num(maxx - minx)))
    out.append('%s.Height = "%s"' % (var, num(maxy - miny)))


def model_script(m):
    """The lines of a kavra script that build the map as M."""
    out = ["// The generated sample map: stand groups, boundary lines, corner points, labels.",
           "M:TInterpretContainer", "M = CREATE(InterpretContainer, mapa)",
           "P:TAreaCollection", "P = CREATE(AreaCollection, porosty)", "M.NextElement = P",
           "U:Tgis_PorostniSkupina", "A:TAreaElement", "H:TAreaElement", "B:T2DCoordinate"]
    for i, g in enumerate(m.groups, 1):
        out.append("U = CREATE(gis_PorostniSkupina, psk%d)" % i)
        out.append('U.Barva = "%d"' % colour_index(g["colour"]))
        out.append('U.Znacka = "%d"' % g["symbol"])
        out.append("A = CREATE(AreaElement, plocha)")
        ring_lines(out, "A", list(g["shape"].exterior.coords)[:-1])
        for hole in g["shape"].interiors:
            out.append("H = CREATE(AreaElement, dira)")
            ring_lines(out, "H", list(hole.coords)[:-1])
            out.append("A.NextHole = H")
        out.append("U.NextGeometry = A")
        out.append("P.NextElement = U")
    layer_rect(out, "P", m)
    out += ["L:TPolyLineCollection", "L = CREATE(PolyLineCollection, hranice)", "M.NextElement = L",
            "E:TOrvikLineElement", "G:TPolyLineElement"]
    for i, l in enumerate(m.lines, 1):
        out.append("E = CREATE(OrvikLineElement, linie%d)" % i)
        out.append('E.Cislo = "%d"' % i)
        out.append('E.Barva = "%d"' % l["colour"])
        out.append('E.Znacka = "%d"' % l["symbol"])
        out.append("G = CREATE(PolyLineElement, cara)")
        ring_lines(out, "G", list(l["shape"].coords))
        out.append("E.NextGeometry = G")
        out.append("L.NextElement = E")
    layer_rect(out, "L", m)
    out += ["X:TPointCollection", "X = CREATE(PointCollection, body)", "M.NextElement = X",
            "Q:TOrvikPointElement", "R:TPointElement"]
    for i, (x, y) in enumerate(m.points, 1):
        out.append("Q = CREATE(OrvikPointElement, bod%d)" % i)
        out.append('Q.Barva = "%d"' % POINT_COLOUR)
        out.append("R = CREATE(PointElement, poloha)")
        out.append('R.MinX = "%s"' % num(x))
        out.append('R.MinY = "%s"' % num(y))
        out.append("Q.NextGeometry = R")
        out.append("X.NextElement = Q")
    layer_rect(out, "X", m)
    out += ["T:TTextCollection", "T = CREATE(TTextCollection, popisy)", "M.NextElement = T",
            "O:TOrvikTextElement", "W:TTextElement"]
    for i, g in enumerate(m.groups, 1):
        x, y = m.text_start(g)
        out.append("O = CREATE(OrvikTextElement, popis%d)" % i)
        out.append("W = CREATE(TTextElement, text)")
        out.append('W.Text = "%s"' % g["code"])
        out.append('W.MinX = "%s"' % num(x))
        out.append('W.MinY = "%s"' % num(y))
        out.append("O.NextGeometry = W")
        out.append("B = CREATE(2DCoordinate, start)")
        out.append('B.X = "%s"' % num(x))
        out.append('B.Y = "%s"' % num(y))
        out.append("O.StartPoint = B")
        out.append('O.Barva = "%d"' % TEXT_COLOUR)
        out.append('O.OrvikFont = "8"')
        out.append('O.Height = "%s"' % num(TEXT_HEIGHT))
        out.append('O.WidthCoef = "1"')
        out.append('O.TextAtrib = "%d"' % T30)
        out.append('O.TextMode = "1"')
        out.append("T.NextElement = O")
    layer_rect(out, "T", m)
    return out


def draw(m, kavra, data_root, work, drawing, png, tiled=False, asks=()):
    """Runs the drawing script over the map into png (tile by tile when
    tiled) and answers the result lines of the kavra lines asked after it."""
    with open(os.path.join(HERE, drawing), encoding="utf-8") as f:
        script = f.read()
    for key, value in (("@SIZE@", "%d,%d" % (SIZE, SIZE)), ("@CX@", num(m.centre[0])),
                       ("@CY@", num(m.centre[1])), ("@MPP@", repr(MPP)), ("@PNG@", png),
                       ("@TILED@", "True" if tiled else "False")):
        script = script.replace(key, value)
    oil = os.path.join(work, ("tiled_" if tiled else "") + drawing)
    with open(oil, "w", encoding="utf-8") as f:
        f.write("\n".join(model_script(m)) + "\n" + script)
    if os.path.exists(png):
        os.remove(png)
    log = oil + ".log"
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    args = [kavra, "--root", data_root, oil]
    for a in asks:
        args += ["-e", a]
    out = oil + ".out"
    with open(out, "w") as f, open(log, "w") as err:
        r = subprocess.run(args, stdout=f, stderr=err, env=env)
    if r.returncode != 0:
        fail("kavra ended with %d (see %s and %s)" % (r.returncode, out, log))
    with open(out, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    errors = [l for l in lines if l.startswith("ERROR ")]
    if errors:
        fail("the script failed: " + errors[0].strip())
    if not os.path.isfile(png):
        fail("the script wrote no image")
    return lines[len(lines) - len(asks):] if asks else []


def pixels(png):
    """The image as an array of rows of (r, g, b), read by ImageMagick."""
    raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout
    a = np.frombuffer(raw, dtype=np.uint8)
    if a.size != SIZE * SIZE * 3:
        fail("%s is not %d x %d" % (png, SIZE, SIZE))
    return a.reshape(SIZE, SIZE, 3)


# ---------------------------------------------------------------- against MapServer

MAPFILE = """MAP
  NAME "porosty"
  SIZE {size} {size}
  EXTENT {minx} {miny} {maxx} {maxy}
  IMAGECOLOR 255 255 255
  IMAGETYPE "png"
  OUTPUTFORMAT
    NAME "png"
    DRIVER "AGG/PNG"
    IMAGEMODE RGB
    EXTENSION "png"
    MIMETYPE "image/png"
  END
  LAYER
    NAME "porosty"
    TYPE POLYGON
    STATUS DEFAULT
    DATA "{shapefile}"
    CLASS
      STYLE
        COLOR [barva]
        OUTLINECOLOR 0 0 0
        WIDTH 1
      END
    END
  END
END
"""


class Mismatch(Exception):
    """A drawing that does not match MapServer's, and why."""


def write_png(img, png):
    """Writes an array of rows of (r, g, b) as a PNG through ImageMagick."""
    h, w = img.shape[:2]
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-depth", "8", "rgb:-", png],
                   input=np.ascontiguousarray(img, dtype=np.uint8).tobytes(), check=True)


def without_outlines(img):
    """The drawing with every outline pixel (black) given the colour of the
    nearest pixel that is not one: the fills alone."""
    black = np.all(img == 0, axis=2)
    _, (iy, ix) = ndimage.distance_transform_edt(black, return_indices=True)
    return img[iy, ix]


def shifted(img, dx, dy):
    """The drawing moved dx pixels right and dy down, white coming in."""
    out = np.full_like(img, 255)
    h, w = img.shape[:2]
    out[max(dy, 0):h + min(dy, 0), max(dx, 0):w + min(dx, 0)] = \
        img[max(-dy, 0):h + min(-dy, 0), max(-dx, 0):w + min(-dx, 0)]
    return out


def compare_with_mapserver(m, ours, theirs, work, name):
    """Compares our drawing with MapServer's; raises Mismatch with the
    reason when they differ more than the two ways of drawing explain, and
    returns the figures of the comparison."""
    # compare writes the count of differing pixels to stderr and a mask of
    # them (white where they differ).
    mask_png = os.path.join(work, "difference_%s.png" % name)
    r = subprocess.run(["compare", "-metric", "AE", "-highlight-color", "white", "-lowlight-color", "black",
                        ours, theirs, mask_png], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode not in (0, 1):
        fail("compare ended with %d: %s" % (r.returncode, r.stderr.strip()))
    differing = int(float(r.stderr.split()[0]))
    different = pixels(mask_png)[:, :, 0] > 127
    if int(different.sum()) != differing:
        fail("compare counts %d pixels, its mask shows %d" % (differing, int(different.sum())))

    # The boundaries as MapServer drew them: any pixel that is no fill
    # colour of the map and no background.
    ref = pixels(theirs)
    fills = {rgb(g["colour"]) for g in m.groups} | {(255, 255, 255)}
    packed = (ref[:, :, 0].astype(np.int32) << 16) | (ref[:, :, 1].astype(np.int32) << 8) | ref[:, :, 2]
    is_fill = np.isin(packed, [(r_ << 16) | (g_ << 8) | b_ for r_, g_, b_ in fills])
    boundary = ~is_fill
    length = sum(l["shape"].length for l in m.lines if l["symbol"] != DANGLE_SYMBOL) / MPP
    if not (boundary.sum() > length and is_fill.mean() > 0.5):
        fail("MapServer's image shows no map (%d boundary pixels)" % int(boundary.sum()))

    near = ndimage.binary_dilation(boundary, iterations=EDGE)
    away = different & ~near
    if away.any():
        ys, xs = np.nonzero(away)
        raise Mismatch("%d pixels differ farther than %d pixels from a boundary, the first at %d,%d"
                       % (int(away.sum()), EDGE, int(xs[0]), int(ys[0])))
    # MapServer smooths its outlines over two pixels across where ours are
    # one pixel wide, and the two round a vertex half a pixel apart: about
    # 2.2 pixels differ per pixel of the boundaries' length. The map drawn
    # two pixels aside gives 2.8 (and three pixels aside differs away from
    # the boundaries), so more than 2.5 is a fault.
    if differing > 2.5 * length:
        raise Mismatch("%d pixels differ, more than 2.5 per pixel of the boundaries' %.0f"
                       % (differing, length))

    # The outlines: ours are black and one pixel wide, MapServer's darken
    # the pixels they cross. Nearly every pixel of ours lies on one of
    # MapServer's, and nearly every pixel of MapServer's boundaries has one
    # of ours beside it (fills alone leave them bare).
    img = pixels(ours)
    black = np.all(img == 0, axis=2)
    if not black.any():
        raise Mismatch("our drawing has no outline")
    on_theirs = (black & ndimage.binary_dilation(boundary)).sum() / black.sum()
    covered = (boundary & ndimage.binary_dilation(black, structure=np.ones((3, 3), dtype=bool))).sum() \
        / boundary.sum()
    if on_theirs < OUTLINE_SHARE or covered < OUTLINE_SHARE:
        raise Mismatch("%.3f of our outline pixels lie on MapServer's boundaries and %.3f of these have "
                       "one of ours beside them, each must be %.2f" % (on_theirs, covered, OUTLINE_SHARE))

    # The position: how dark MapServer's image is under our outlines, and
    # under them moved a pixel across or down either way. It is darkest
    # under ours where they stand, by a clear margin.
    darkness = np.where(boundary, 765 - ref.astype(np.int32).sum(axis=2), 0)
    ys, xs = np.nonzero(black[1:-1, 1:-1])
    ys, xs = ys + 1, xs + 1
    here = float(darkness[ys, xs].sum())
    aside = {(dx, dy): float(darkness[ys + dy, xs + dx].sum()) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))}
    nearest = max(aside, key=aside.get)
    margin = here / aside[nearest] if aside[nearest] > 0 else float("inf")
    if margin < POSITION_MARGIN:
        raise Mismatch("MapServer's outlines are %.2f times as dark under ours as under ours moved by %d,%d, "
                       "which must be %.2f" % (margin, nearest[0], nearest[1], POSITION_MARGIN))
    return differing, length, on_theirs, covered, margin


# The share of outline pixels that must meet the other drawing's (our map
# gives 0.999 and 1.000, moved a pixel 0.88 to 0.94), and how much darker
# MapServer's outlines must be under ours than under ours moved a pixel
# (1.29; moved a pixel, under 1).
OUTLINE_SHARE = 0.97
POSITION_MARGIN = 1.1


def against_mapserver(kavra, data_root, work):
    m = Map(work)
    ours = os.path.join(work, "plain.png")
    draw(m, kavra, data_root, work, "samplemap_plain.oil", ours)

    csv = os.path.join(work, "porosty.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("id;barva;wkt\n")
        for i, g in enumerate(m.groups, 1):
            f.write("%d;#%02x%02x%02x;%s\n" % ((i,) + rgb(g["colour"]) + (g["shape"].wkt,)))
    shapefile = os.path.join(work, "porosty.shp")
    for ext in ("shp", "shx", "dbf", "prj", "cpg"):
        p = os.path.join(work, "porosty." + ext)
        if os.path.exists(p):
            os.remove(p)
    run(["ogr2ogr", "-f", "ESRI Shapefile", shapefile, csv, "-oo", "SEPARATOR=SEMICOLON",
         "-oo", "GEOM_POSSIBLE_NAMES=wkt", "-oo", "KEEP_GEOM_COLUMNS=NO", "-nln", "porosty"],
        os.path.join(work, "ogr2ogr.log"))
    # MapServer's extent runs through the centres of the corner pixels.
    cx, cy = m.centre
    half = SIZE / 2
    mapfile = os.path.join(work, "porosty.map")
    with open(mapfile, "w", encoding="utf-8") as f:
        f.write(MAPFILE.format(size=SIZE, shapefile=shapefile, minx=num(cx - half * MPP),
                               miny=num(cy - (half - 1) * MPP), maxx=num(cx + (half - 1) * MPP),
                               maxy=num(cy + half * MPP)))
    theirs = os.path.join(work, "mapserver.png")
    run(["map2img", "-m", mapfile, "-o", theirs], os.path.join(work, "map2img.log"))

    try:
        differing, length, on_theirs, covered, margin = compare_with_mapserver(m, ours, theirs, work, "plain")
    except Mismatch as e:
        fail(str(e))

    # The comparison must tell a drawing that is wrong: without its
    # outlines, or a pixel aside in either direction.
    img = pixels(ours)
    mutations = [("without outlines", without_outlines(img))]
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        mutations.append(("moved %d,%d" % (dx, dy), shifted(img, dx, dy)))
    for what, mutated in mutations:
        png = os.path.join(work, "mutated.png")
        write_png(mutated, png)
        try:
            compare_with_mapserver(m, png, theirs, work, "mutated")
        except Mismatch:
            continue
        fail("the comparison with MapServer passes our drawing %s" % what)
    return ("OK: %d of %d pixels differ from MapServer's, all within %d pixels of a boundary, "
            "%.2f per pixel of the boundaries' length; %.3f of our outline pixels on MapServer's, "
            "%.3f of MapServer's beside ours, %.2f times as dark under ours as a pixel aside; "
            "%d wrong drawings told" % (differing, SIZE * SIZE, EDGE, differing / length, on_theirs, covered,
                                        margin, len(mutations)))


# ---------------------------------------------------------------- the styled map


def styled(kavra, data_root, work, keep):
    m = Map(work)
    png = os.path.join(work, "samplemap.png")
    draw(m, kavra, data_root, work, "samplemap.oil", png)
    img = pixels(png)

    def at(x, y):
        return tuple(int(v) for v in img[y, x])

    def inside(x, y):
        return 0 <= x < SIZE and 0 <= y < SIZE

    # Hatches: inside each hatched stand group (well away from its
    # boundary) both the stripes and the background, and nothing else.
    hatches = {CLEARING_HATCH: ((0, 128, 0), rgb(14)), WETLAND_HATCH: ((0, 0, 128), rgb(10))}
    hatched = 0
    for g in m.groups:
        if g["symbol"] not in hatches:
            continue
        core = g["shape"].buffer(-6 * MPP)
        for t in m.groups:
            if t["label"].distance(g["shape"]) < TEXT_HEIGHT * 4:
                core = core.difference(Point(m.text_start(t)).buffer(TEXT_HEIGHT * 4))
        core = prep(core)
        seen = {}
        minx, miny, maxx, maxy = g["shape"].bounds
        # Every pixel of every other row meets the stripes, some 7 pixels
        # apart, at every phase.
        for y in np.arange(miny, maxy, 2 * MPP):
            for x in np.arange(minx, maxx, MPP):
                if core.contains(Point(x, y)):
                    px, py = m.pixel(x, y)
                    c = at(px, py)
                    seen[c] = seen.get(c, 0) + 1
        if sum(seen.values()) < 50:
            continue
        stripe, background = hatches[g["symbol"]]
        total = sum(seen.values())
        if seen.get(stripe, 0) < total * 0.05 or seen.get(background, 0) < total * 0.4:
            fail("the hatch of %s shows %s" % (g["code"], sorted(seen.items(), key=lambda kv: -kv[1])[:4]))
        if seen.get(stripe, 0) + seen.get(background, 0) < total * 0.98:
            fail("the hatch of %s has other colours: %s" % (g["code"], seen))
        hatched += 1
    if hatched < 5:
        fail("only %d hatched stand groups checked" % hatched)

    # Compartment boundaries: dashed in black, stand-group boundaries in
    # grey; the dashes show where the line is black only in part.
    black = ndimage.binary_dilation(np.all(img == np.array(rgb(COMPARTMENT_LINE), dtype=np.uint8), axis=2),
                                    structure=np.ones((3, 3), dtype=bool))
    places = []
    for l in m.lines:
        if l["symbol"] != COMPARTMENT_SYMBOL or l["shape"].length < 60:
            continue
        for d in np.arange(5, l["shape"].length - 5, MPP / 2):
            p = l["shape"].interpolate(d)
            places.append(m.pixel(p.x, p.y))
    total = len(places)
    xs, ys = np.array(places).T
    drawn = int(black[ys, xs].sum())
    if total < 1000:
        fail("only %d places along compartment boundaries" % total)
    share = drawn / total
    # 4 mm dash, 1 mm gap, 0.5 mm dot, 1 mm gap: 4.5 of 6.5 drawn, the
    # gaps of 3.4 pixels narrowed by the pixel either side that counts, and
    # labels over some of them; a solid line gives 1.
    if not 0.6 < share < 0.95:
        fail("compartment boundaries are black at %.2f of their length, dashes give about 0.9" % share)

    # Corner points: a cross, its arms 5 pixels long.
    red = rgb(POINT_COLOUR)
    crosses = 0
    for x, y in m.points:
        px, py = m.pixel(x, y)
        arms = [(px - 4, py), (px + 4, py), (px, py - 4), (px, py + 4), (px, py)]
        crosses += all(at(ax, ay) == red for ax, ay in arms if inside(ax, ay))
    if crosses < 0.9 * len(m.points) or not m.points:
        fail("%d of %d corner points show their cross" % (crosses, len(m.points)))

    # Labels: ink of the text colour in the box of each label, and none
    # farther than a label's size from every label.
    ink = np.all(img == np.array(rgb(TEXT_COLOUR), dtype=np.uint8), axis=2)
    inked = 0
    boxes = np.zeros_like(ink)
    for g in m.groups:
        x, y = m.text_start(g)
        x0, y1 = m.pixel(x, y)
        x1, y0 = m.pixel(x + 0.9 * TEXT_HEIGHT * len(g["code"]), y + TEXT_HEIGHT)
        if ink[max(y0, 0):y1 + 1, max(x0, 0):x1 + 1].sum() >= 10:
            inked += 1
        pad = int(TEXT_HEIGHT / MPP)
        boxes[max(y0 - pad, 0):y1 + pad, max(x0 - pad, 0):x1 + pad] = True
    if inked < 0.95 * len(m.groups):
        fail("%d of %d labels show ink" % (inked, len(m.groups)))
    stray = int((ink & ~boxes).sum())
    if stray:
        fail("%d pixels of the text colour lie away from every label" % stray)

    # The same drawn tile by tile: the tiles meet without a seam or an
    # overlap. A shape cut at a tile's edge is filled from the point where
    # it leaves the tile, rounded to a pixel, so its edges may run a pixel
    # aside near the seam (and uncover a pixel of the outline a neighbour's
    # fill covered): a differing pixel must lie within two pixels of an
    # edge of the drawing in one piece, and only few may differ (a tile
    # placed a row off moves every edge of half the map, a row left out
    # crosses the fills).
    tiled_png = os.path.join(work, "samplemap_tiled.png")
    tiles = draw(m, kavra, data_root, work, "samplemap.oil", tiled_png, tiled=True,
                 asks=["K.TileDevice.TilesCount"])
    if not tiles or int(tiles[0]) < 2:
        fail("the tiled drawing took %s tiles" % tiles)
    in_tiles = pixels(tiled_png)
    differ = np.any(in_tiles != img, axis=2)
    edges = np.zeros(differ.shape, dtype=bool)
    edges[:, 1:] |= np.any(img[:, 1:] != img[:, :-1], axis=2)
    edges[1:, :] |= np.any(img[1:] != img[:-1], axis=2)
    away = differ & ~ndimage.binary_dilation(edges, iterations=2)
    if away.any():
        ys, xs = np.nonzero(away)
        fail("%d pixels of the tiled drawing differ away from every edge, the first at %d,%d"
             % (len(xs), xs[0], ys[0]))
    if differ.sum() > SIZE * SIZE // 2000:
        fail("%d pixels of the tiled drawing differ" % differ.sum())

    if keep:
        shutil.copyfile(png, keep)
    return ("OK: %d hatched stand groups, compartment boundaries dashed (%.2f drawn), %d of %d crosses, "
            "%d of %d labels; in %s tiles %d pixels a pixel aside" % (
                hatched, share, crosses, len(m.points), inked, len(m.groups), tiles[0], int(differ.sum())))


def model(work):
    m = Map(work)
    with open(os.path.join(work, "model.oil"), "w", encoding="utf-8") as f:
        f.write("\n".join(model_script(m)) + "\n")
    lines = ["%s %s" % (num(m.centre[0]), num(m.centre[1]))]
    for g in m.groups:
        if g["symbol"] != 1:
            continue
        core = g["shape"].buffer(-10)
        if core.is_empty or core.geom_type != "Polygon":
            continue
        x, y = m.text_start(g)
        label = Point(x, y).buffer(TEXT_HEIGHT * len(g["code"]))
        far = max(core.exterior.coords, key=lambda c: label.distance(Point(c)))
        if label.distance(Point(far)) < 5:
            continue
        lines.append("%s %s %d %d %d" % ((num(far[0]), num(far[1])) + rgb(g["colour"])))
    with open(os.path.join(work, "checks.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return "OK: the map's script and %d points to check" % (len(lines) - 1)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "model":
        os.makedirs(sys.argv[2], exist_ok=True)
        print(model(sys.argv[2]))
        return
    if len(sys.argv) < 5 or sys.argv[1] not in ("mapserver", "styled"):
        print(__doc__)
        sys.exit(2)
    mode, kavra, data_root, work = sys.argv[1:5]
    keep = sys.argv[6] if len(sys.argv) > 6 and sys.argv[5] == "--keep" else None
    os.makedirs(work, exist_ok=True)
    if mode == "mapserver":
        print(against_mapserver(kavra, data_root, work))
    else:
        print(styled(kavra, data_root, work, keep))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Labels and notes on the sample project's map, end to end through kavra.

A headless kavra run opens the sample project (a copy of the data root's
project, registry, scripts and symbol files in a work folder, with a pin
picture "Bakule.png", a layer icon and a symbol's picture written here),
labels three of its stand groups by their designation with a leader line
to each stand group, puts a note with the default pin, a note of a user
layer with its icon and a note of a bitmap symbol beside them, and draws the map through the engine's default interpret
script into a PNG. A second drawing holds only the labels and notes on
white, so that what they draw can be told from the map under them.

The pictures are read by our own standard-library reader (pngpixels.py of
gis/render/layers), independent of the program's image code; the values
kavra prints are checked too.

usage: annotations.py KAVRA DATA_ROOT POROSTY.csv WORK
Prints "OK: ..." or "FAIL: ..." as its last line.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "layers"))
import pngpixels  # noqa: E402

SIZE = 800
PIN = (0xFF, 0x00, 0xFF)
ICON = (0x00, 0xFF, 0xFF)
WELL = (0xFF, 0xFF, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x00, 0x00, 0x00)
RED = (0xFF, 0x00, 0x00)
GROUPS = [("1", "A", "1", "1"), ("1", "A", "1", "7"), ("1", "A", "2", "2")]


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def write_png(path, width, height, rgb):
    """A one-colour truecolour PNG."""
    row = b"\x00" + bytes(rgb) * width
    raw = row * height

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def stand_groups(csv):
    """The outline points of every stand group, by (odd, dil, por, psk)."""
    found = {}
    with open(csv, encoding="utf-8") as f:
        header = f.readline().strip().split(";")
        for line in f:
            cells = dict(zip(header, line.rstrip("\n").split(";", len(header) - 1)))
            key = (cells["odd"], cells["dil"], cells["por"], cells["psk"])
            numbers = [float(v) for v in re.findall(r"-?[0-9.]+", cells["wkt"])]
            found[key] = list(zip(numbers[0::2], numbers[1::2]))
    missing = [k for k in GROUPS if k not in found]
    if missing:
        fail("stand groups not in %s: %s" % (csv, missing))
    return found


def copy_root(data_root, root):
    """What the run needs of the data root: the project, the registry, the
    engine scripts and the symbol files."""
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    for folder in ("PROJEKTY", "STORE", "Skripty"):
        shutil.copytree(os.path.join(data_root, folder), os.path.join(root, folder))
    for name in os.listdir(data_root):
        path = os.path.join(data_root, name)
        if os.path.isfile(path):
            shutil.copy(path, os.path.join(root, name))
    os.makedirs(os.path.join(root, "STORE", "ico"))
    write_png(os.path.join(root, "Bakule.png"), 50, 50, PIN)
    write_png(os.path.join(root, "STORE", "ico", "ikona.png"), 40, 40, ICON)
    write_png(os.path.join(root, "STORE", "ico", "studna.png"), 32, 32, WELL)


def script(groups, labels, notes, view, png_all, png_marks):
    """The kavra script: the labels and notes over the stand groups, drawn
    twice."""
    cx, cy, mpp = view
    out = [
        'WORLD.MainTool.Options.StoreDirectory = "STORE"',
        'WORLD.MainTool.Options.ScriptDirectory = "Skripty"',
        'WORLD.MainTool.ProjectFromFile = "PROJEKTY/%s"' % project_file,
        "F:Tgis_ForestModel",
        "F = WORLD.ObjectModel.DATA.LHC",
        'F.LHC_Cislo = "601000"',
        "A:TGeometryAnnotationCollection",
        "A = CREATE(GeometryAnnotationCollection, popisky)",
        'A.ElementClassName = "Tgis_PorostniSkupina"',
        'A.PropertyName = "PSK"',
        'A.AltPropertyName = "Porost"',
        'A.Style = "1"',
        "G:Tgis_PorostniSkupina",
        "L:TGeometryTextAnnotation",
        "B:TAnnotationAbscissa",
        # The stand groups in view, in a layer of areas of the map.
        "V:TAreaCollection",
        "V = CREATE(AreaCollection, porosty)",
    ]
    for odd, dil, por, psk in groups:
        out += [
            'F.Oddeleni_Cislo = "%s"' % odd,
            'F.Dilec_Name = "%s"' % dil,
            'F.Porost_Name = "%s"' % por,
            'F.Skupina_Name = "%s"' % psk,
            "V.NextElement = F.ActualSkupina",
        ]
    out += ['V.UpdateNoReset = "True"']
    for i, (key, (lx, ly, ax, ay)) in enumerate(zip(GROUPS, labels)):
        odd, dil, por, psk = key
        out += [
            'F.Oddeleni_Cislo = "%s"' % odd,
            'F.Dilec_Name = "%s"' % dil,
            'F.Porost_Name = "%s"' % por,
            'F.Skupina_Name = "%s"' % psk,
            "G = F.ActualSkupina",
            "L = CREATE(GeometryTextAnnotation, popisek%d)" % i,
            'L.Visible = "True"',
            'L.MinX = "%.3f"' % lx,
            'L.MinY = "%.3f"' % ly,
            'L.Width = "40"',
            'L.Height = "20"',
            "B = CREATE(AnnotationAbscissa, vynaska%d)" % i,
            'B.X1 = "%.3f"' % lx,
            'B.Y1 = "%.3f"' % ly,
            'B.X2 = "%.3f"' % ax,
            'B.Y2 = "%.3f"' % ay,
            'B.UpdateNoReset = "True"',
            "L.NextElement = B",
            "L.NextElement = G.Geometry",
            "A.NextElement = L",
        ]
    out += [
        # The second label reads the stand instead of the stand group.
        "L = A.popisek1",
        'L.AltText = "True"',
        # The user layer "body" shows its notes with its icon.
        "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, USERLAYERS)",
        "WORLD.ObjectModel.USERLAYERS.CREATEELEMENT(Kavra01UserLayerInfo, body)",
        "WORLD.ObjectModel.USERLAYERS.body.CREATEELEMENT(Kavra01LayerOptionsInfo, NOTE)",
        'WORLD.ObjectModel.USERLAYERS.body.NOTE.IcoFile = "ikona.png"',
        "N:TGeometryElementCollection",
        "P:Tgis_Note",
        "N = CREATE(GeometryElementCollection, UD_poznamky)",
        'N.Color = "255"',
        "P = CREATE(gis_Note, poznamka)",
        'P.Text = "Vývrat"',
        'P.MinX = "%.3f"' % notes[0][0],
        'P.MinY = "%.3f"' % notes[0][1],
        "N.NextElement = P",
        "O:TGeometryElementCollection",
        "O = CREATE(GeometryElementCollection, UD_body)",
        'O.Color = "16711680"',
        "P = CREATE(gis_Note, bod)",
        'P.MinX = "%.3f"' % notes[1][0],
        'P.MinY = "%.3f"' % notes[1][1],
        "O.NextElement = P",
        # A note of the bitmap symbol 1, whose picture's hot spot is its
        # middle.
        "WORLD.ObjectModel.CREATEELEMENT(Kavra_SymbolZ, SymbolZ)",
        "Y:TKavra_BMSymbol",
        "Y = CREATE(Kavra_BMSymbol, studna)",
        'Y.code = "1"',
        'Y.FileName = "studna.png"',
        'Y.Width = "32"',
        'Y.Height = "32"',
        'Y.X = "16"',
        'Y.Y = "16"',
        "WORLD.ObjectModel.SymbolZ.NextElement = Y",
        "P = CREATE(gis_Note, studna)",
        'P.Symbol = "1"',
        'P.MinX = "%.3f"' % notes[2][0],
        'P.MinY = "%.3f"' % notes[2][1],
        "N.NextElement = P",
        "C:TUniversalOrvikScriptCreator",
        "C = CREATE(UniversalOrvikScriptCreator, tvurce)",
        "C.DOIT()",
        # The note renderer also takes the layers of notes, for their
        # colour and icon.
        "S:TInterpretScript",
        "S = C.Output",
        'S.FindClassName = "Tgis_Note"',
        "R:TGis_NoteInterpret",
        "R = S.ActualInterpret",
        'S.NewClassName = "TGeometryElementCollection"',
        "S.ActualInterpret = R",
        "K:TUniversalInterpret",
        "K = CREATE(UniversalInterpret, kresba)",
        "K.Script = S",
        "D:TBitmapDevice",
        "D = CREATE(BitmapDevice, obraz)",
        'D.Page.Color = "16777215"',
        'D.NewBitmap = "%d,%d"' % (SIZE, SIZE),
        'D.Projection.Center_X = "%.3f"' % cx,
        'D.Projection.Center_Y = "%.3f"' % cy,
        "D.Projection.Scale = {D.Page.HRes * %.6f}" % mpp,
        "K.Device = D",
        "M:TOwnerEntity",
        "M = CREATE(OwnerEntity, mapa)",
        "M.NextElement = V",
        "M.NextElement = A",
        "M.NextElement = N",
        "M.NextElement = O",
        "K.Input = M",
        "K.DOIT()",
        'D.SaveToFile = "%s"' % png_all,
        # Only the labels and notes, on a new white picture.
        "D = CREATE(BitmapDevice, obraz2)",
        'D.Page.Color = "16777215"',
        'D.NewBitmap = "%d,%d"' % (SIZE, SIZE),
        'D.Projection.Center_X = "%.3f"' % cx,
        'D.Projection.Center_Y = "%.3f"' % cy,
        "D.Projection.Scale = {D.Page.HRes * %.6f}" % mpp,
        "K.Device = D",
        "E:TOwnerEntity",
        "E = CREATE(OwnerEntity, znacky)",
        "E.NextElement = A",
        "E.NextElement = N",
        "E.NextElement = O",
        "K.Input = E",
        "K.DOIT()",
        'D.SaveToFile = "%s"' % png_marks,
    ]
    return "\n".join(out) + "\n"


def main():
    global project_file
    kavra, data_root, csv, work = sys.argv[1:5]
    data_root = os.path.abspath(data_root)
    projects = [n for n in os.listdir(os.path.join(data_root, "PROJEKTY")) if n.endswith(".opr")]
    if len(projects) != 1:
        fail("no single project in %s/PROJEKTY" % data_root)
    project_file = projects[0]
    root = os.path.join(os.path.abspath(work), "root")
    copy_root(data_root, root)
    outlines = stand_groups(csv)

    # Each label 60 m to the upper right of its stand group's middle (the
    # mean of its outline's points), its leader line from the label's point
    # to that middle; the view holds all of them.
    labels, middles = [], []
    for key in GROUPS:
        pts = outlines[key][:-1]
        mx = sum(p[0] for p in pts) / len(pts)
        my = sum(p[1] for p in pts) / len(pts)
        middles.append((mx, my))
        labels.append((mx + 60, my + 60, mx, my))
    xs = [p[0] for k in GROUPS for p in outlines[k]]
    ys = [p[1] for k in GROUPS for p in outlines[k]]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    mpp = max(max(xs) - min(xs), max(ys) - min(ys)) * 1.3 / SIZE
    # The notes: one in the first stand group's middle, one in the third's,
    # one of a symbol 40 m left of the second's.
    notes = [middles[0], middles[2], (middles[1][0] - 40, middles[1][1])]
    half = SIZE / 2 * mpp
    in_view = [k for k, pts in outlines.items()
               if min(p[0] for p in pts) < cx + half and max(p[0] for p in pts) > cx - half
               and min(p[1] for p in pts) < cy + half and max(p[1] for p in pts) > cy - half]

    def pixel(x, y):
        return (round((x - cx) / mpp + SIZE / 2), round(SIZE / 2 - (y - cy) / mpp))

    png_all = os.path.join(os.path.abspath(work), "annotations.png")
    png_marks = os.path.join(os.path.abspath(work), "annotations_only.png")
    oil = os.path.join(os.path.abspath(work), "annotations.oil")
    with open(oil, "w", encoding="utf-8") as f:
        f.write(script(in_view, labels, notes, (cx, cy, mpp), png_all, png_marks))
    asks = ["A.popisek0.Text", "A.popisek1.Text", "A.popisek2.Text", "A.popisek0.IsNumber",
            "A.popisek0.MishMash", "A.popisek0.TextElement._ClassName", "A.Error"]
    args = [kavra, "--root", root, oil]
    for a in asks:
        args += ["-e", a]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True)
    log = os.path.join(os.path.abspath(work), "kavra.log")
    with open(log, "w", encoding="utf-8") as f:
        f.write(r.stdout)
    if r.returncode != 0 or "ERROR" in r.stdout:
        fail("kavra ended with %d (see %s)" % (r.returncode, log))
    answers = [line.strip() for line in r.stdout.splitlines()][-len(asks):]
    expected = ["1", "1", "2", "True", "False", "Tgis_PorostniSkupina", "0"]
    if answers != expected:
        fail("kavra answered %s, not %s" % (answers, expected))

    marks = pngpixels.read_png(png_marks)
    full = pngpixels.read_png(png_all)
    if marks[:2] != (SIZE, SIZE) or full[:2] != (SIZE, SIZE):
        fail("the pictures are not %d x %d" % (SIZE, SIZE))

    def at(image, p):
        _, _, bpp, rows = image
        px = rows[p[1]][p[0] * bpp:p[0] * bpp + 3]
        return (px[0], px[0], px[0]) if bpp < 3 else tuple(px)

    def count(image, colour, box):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(max(0, y0), min(SIZE, y1)) for x in range(max(0, x0), min(SIZE, x1))
                   if at(image, (x, y)) == colour)

    # The labels: black strokes of their style in the box above their point
    # (3 mm at 1:5000 is 15 m), nothing of them below it.
    for i, (lx, ly, ax, ay) in enumerate(labels):
        px, py = pixel(lx, ly)
        h = int(15 / mpp) + 2
        strokes = count(marks, BLACK, (px - 1, py - h - 2, px + 4 * h, py + 1))
        if strokes < 5:
            fail("label %d: %d black pixels in its box" % (i, strokes))
        # The leader line in the label's colour halfway to the stand group.
        mx, my = pixel((lx + ax) / 2, (ly + ay) / 2)
        if count(marks, BLACK, (mx - 1, my - 1, mx + 2, my + 2)) == 0:
            fail("label %d: no leader line at %d,%d" % (i, mx, my))
    # The default pin stands on the first note, the layer's icon (40 x 40,
    # in the middle of the 50 x 50 box that stands on the point) on the
    # second, over the crosses in their layers' colours.
    for (nx, ny), colour, size, cross in ((notes[0], PIN, 50, RED), (notes[1], ICON, 40, (0, 0, 0xFF))):
        px, py = pixel(nx, ny)
        left, top = px + (50 - size) // 2 - 25, py + (50 - size) // 2 - size
        for image, what in ((marks, "alone"), (full, "on the map")):
            around = count(image, colour, (left - 1, top - 1, left + size + 1, top + size + 1))
            inner = count(image, colour, (left + 1, top + 1, left + size - 1, top + size - 1))
            if around != size * size or inner != (size - 2) * (size - 2):
                fail("note %s: %d of %d pixels of its picture" % (what, around, size * size))
            arm = count(image, cross, (px - 1, top + size + 1, px + 2, py + 18))
            if arm < py + 18 - (top + size + 1) - 1:
                fail("note %s: no cross below %d,%d" % (what, px, py))
    # The symbol's picture centred on its note.
    px, py = pixel(*notes[2])
    for image, what in ((marks, "alone"), (full, "on the map")):
        around = count(image, WELL, (px - 17, py - 17, px + 17, py + 17))
        inner = count(image, WELL, (px - 15, py - 15, px + 15, py + 15))
        if around != 32 * 32 or inner != 30 * 30:
            fail("symbol note %s: %d of %d pixels of its picture" % (what, around, 32 * 32))
    # The map under them: the stand group's fill in the full drawing, white
    # in the drawing of the marks only.
    mx, my = pixel(*middles[1])
    if at(full, (mx + 5, my + 5)) == WHITE or at(marks, (mx + 5, my + 5)) != WHITE:
        fail("the stand group under the labels is not where it should be")
    print("OK: three labels and three notes on the sample map, %s" % png_all)


if __name__ == "__main__":
    main()

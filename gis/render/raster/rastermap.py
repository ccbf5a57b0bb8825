#!/usr/bin/env python3
"""A raster layer of a headless kavra run lands where its georeference
says: a picture whose every pixel names its column and row is made into a
tiled GeoTIFF and a PNG with a world file (gdal_translate) of 0.5 m pixels
from (-740000, -1040000) in EPSG:5514; kavra draws each through the
universal renderer (rastermap.oil) into a PNG, and every pixel of it must
equal gdal_translate's drawing of the same window at the same size
(-projwin ... -outsize). A file no reader knows gives its raster error 3.

usage: rastermap.py KAVRA SCRIPT GDAL_TRANSLATE WORKDIR
Prints "OK: ..." when all holds, "FAIL: ..." otherwise.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layers"))
from pngpixels import read_png  # noqa: E402

WIDTH, HEIGHT = 600, 400  # raster pixels
VIEW = (200, 150)  # device pixels of 1 m
CENTRE = (-739850, -1040100)


def pattern():
    out = bytearray(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            out += bytes((x % 256, y % 256, (x // 256) * 16 + y // 256))
    return bytes(out)


def run(args):
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if p.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args), p.stdout.decode("utf-8", "replace")))
    return p.stdout.decode("utf-8", "replace")


def pixels(path):
    width, height, bpp, rows = read_png(path)
    return width, height, [[tuple(rows[y][x * bpp:x * bpp + 3]) for x in range(width)] for y in range(height)]


def main(argv):
    kavra, script, translate, work = argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(work, "pattern.ppm")
    with open(source, "wb") as f:
        f.write(pattern())
    tif = os.path.join(work, "ortofoto.tif")
    run([translate, "-q", "-a_srs", "EPSG:5514", "-a_ullr", "-740000", "-1040000", "-739700", "-1040200",
         "-co", "TILED=YES", source, tif])
    png = os.path.join(work, "ortofoto.png")
    run([translate, "-q", "-of", "PNG", source, png])
    with open(os.path.join(work, "ortofoto.pgw"), "w") as f:
        f.write("0.5\n0\n0\n-0.5\n-739999.75\n-1040000.25\n")
    unreadable = os.path.join(work, "pattern.ppm")

    half_w, half_h = VIEW[0] // 2, VIEW[1] // 2
    window = ["%.17g" % (CENTRE[0] - half_w), "%.17g" % (CENTRE[1] + half_h),
              "%.17g" % (CENTRE[0] - half_w + VIEW[0]), "%.17g" % (CENTRE[1] + half_h - VIEW[1])]
    failures = []
    for raster in (tif, png):
        drawn = raster + ".drawn.png"
        expected = raster + ".expected.png"
        out = run([kavra, script, "-e", 'R.FileName = "%s"' % raster, "-e", 'R.Active = "True"',
                   "-e", "K.DOIT()", "-e", 'D.SaveToFile = "%s"' % drawn,
                   "-e", 'Q.FileName = "%s"' % unreadable, "-e", 'Q.Active = "True"',
                   "-e", "R.Active", "-e", "R.GeoRaster", "-e", "Q.Error", "-e", "Q.ErrorText"])
        lines = [l.strip() for l in out.splitlines()]
        if lines[-4:] != ["True", "True", "3", "File open error"]:
            failures.append("%s: the script answered %r" % (os.path.basename(raster), lines[-6:]))
            continue
        run([translate, "-q", "-of", "PNG", "-outsize", str(VIEW[0]), str(VIEW[1]), "-projwin"] + window
            + [raster, expected])
        w1, h1, got = pixels(drawn)
        w2, h2, want = pixels(expected)
        if (w1, h1) != (w2, h2):
            failures.append("%s: %dx%d drawn, %dx%d expected" % (os.path.basename(raster), w1, h1, w2, h2))
            continue
        wrong = [(x, y) for y in range(h1) for x in range(w1) if got[y][x] != want[y][x]]
        if wrong:
            x, y = wrong[0]
            failures.append("%s: %d pixels differ, the first at %d,%d: %r against %r"
                            % (os.path.basename(raster), len(wrong), x, y, got[y][x], want[y][x]))
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print("OK: both rasters drawn where their georeference says, %d pixels each as gdal_translate draws them"
          % (VIEW[0] * VIEW[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

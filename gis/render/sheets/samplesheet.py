#!/usr/bin/env python3
"""The map sheet of the sample project end to end: samplesheet.oil, given
the project file and the image file, runs in kavra on the offscreen
platform (--window, so that the sheet's texts have fonts) over the build's
data root; the PNG it writes is read back by the standard-library reader
of gis/render/layers/pngpixels.py and checked where a person looks:

- the view's frame is filled with stand groups of several colours, and
  nothing of them lies outside the frame (the data reaches beyond it at
  1:20 000, so the view must cut it at its frame);
- the legend's swatches show the colours of their rows, in the order of
  their keys ("10", "11", "2": cyan, red, dark green);
- the title, the date and the three lines of the text block are written
  where they belong, and nothing below the block's last line.

With "headless" kavra runs as a console program (no GUI application, so
no fonts): the sheet is drawn all the same, its view and legend as above,
its texts left out, and kavra ends normally.

usage: samplesheet.py KAVRA DATA_ROOT WORK_DIR [headless]

Prints "OK: ..." and exits 0, or "FAIL: ..." and exits 1.
"""
import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "layers"))
from pngpixels import read_png  # noqa: E402

PX_PER_M = 3780  # the page's resolution: 96 dots per inch
WIDTH, HEIGHT = 800, 560


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def to_px(x, y):
    """Sheet metres to image pixels (the sheet's centre (0.105, 0.074) is
    the image's (400, 280))."""
    return int(round(400 + (x - 0.105) * PX_PER_M)), int(round(280 - (y - 0.074) * PX_PER_M))


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[4:] not in ([], ["headless"]):
        fail("usage: samplesheet.py KAVRA DATA_ROOT WORK_DIR [headless]")
    kavra, root, work = sys.argv[1:4]
    headless = sys.argv[4:] == ["headless"]
    os.makedirs(work, exist_ok=True)
    projects = sorted(glob.glob(os.path.join(root, "PROJEKTY", "LHP_*.opr")))
    if not projects:
        fail("no project of the sample unit in " + root)
    png = os.path.join(work, "sheet.png")
    if os.path.exists(png):
        os.remove(png)
    with open(os.path.join(HERE, "samplesheet.oil"), encoding="utf-8") as f:
        script = f.read()
    script = script.replace("@PROJECT@", "PROJEKTY/" + os.path.basename(projects[0])).replace("@PNG@", png)
    oil = os.path.join(work, "sheet.oil")
    # The engine reads a script in code page 1250 unless it starts with
    # UTF-8's byte-order mark.
    with open(oil, "w", encoding="utf-8-sig") as f:
        f.write(script)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with open(os.path.join(work, "kavra.log"), "w") as log:
        window = [] if headless else ["--window"]
        r = subprocess.run([kavra] + window + ["--root", os.path.abspath(root), oil], stdout=log,
                           stderr=subprocess.STDOUT, env=env)
    text = open(os.path.join(work, "kavra.log"), encoding="utf-8", errors="replace").read()
    if r.returncode != 0 or "ERROR" in text:
        fail("kavra ended with %d:\n%s" % (r.returncode, text))
    if not os.path.exists(png):
        fail("no image written")
    width, height, bpp, rows = read_png(png)
    if (width, height) != (WIDTH, HEIGHT) or bpp < 3:
        fail("the image is %dx%d with %d channels" % (width, height, bpp))

    def at(x, y):
        px = rows[y][x * bpp:x * bpp + 3]
        return (px[0], px[1], px[2])

    def white(c):
        return c == (255, 255, 255)

    def dark(c):
        return sum(c) < 250

    # The view's frame (0.01, 0.01)-(0.14, 0.138), looked at inside its
    # outline.
    left, bottom = to_px(0.01, 0.01)
    right, top = to_px(0.14, 0.138)
    inner = [at(x, y) for y in range(top + 3, bottom - 2) for x in range(left + 3, right - 2)]
    filled = [c for c in inner if not white(c) and c != (0, 0, 0)]
    colours = {c for c in filled}
    if len(filled) < 0.5 * len(inner):
        fail("only %d of %d pixels of the view's frame show stand groups" % (len(filled), len(inner)))
    if len(colours) < 3:
        fail("the stand groups show %d colours" % len(colours))
    # The data reaches beyond the frame: right of it and above it there is
    # nothing but the paper.
    legend_left, _ = to_px(0.15, 0)
    border_top = to_px(0, 0.145)[1]
    outside = [(x, y) for y in range(top + 1, bottom) for x in range(right + 3, legend_left - 3)]
    outside += [(x, y) for y in range(border_top + 4, top - 2) for x in range(left, right)]
    drawn = [(x, y) for x, y in outside if not white(at(x, y))]
    if drawn:
        fail("%d pixels drawn outside the view's frame, the first at %s" % (len(drawn), drawn[0]))

    # The legend's rows from the top: keys "10", "11", "2".
    expected = [(0, 255, 255), (255, 0, 0), (0, 128, 0)]
    for i, colour in enumerate(expected):
        cx, cy = to_px(0.153 + 0.006, 0.07 - 0.003 - 0.004 - i * 0.011)
        if at(cx, cy) != colour:
            fail("legend row %d shows %s at %d,%d, not %s" % (i, at(cx, cy), cx, cy, colour))

    # The texts: dark pixels in each line's band, none below the block.
    def dark_in(x0, y_top, x1, y_bottom):
        (px0, py0), (px1, py1) = to_px(x0, y_top), to_px(x1, y_bottom)
        return sum(1 for y in range(py0, py1) for x in range(px0, px1) if dark(at(x, y)))

    bands = {"title": (0.136, 0.128), "date": (0.124, 0.119)}
    for i in range(3):
        bands["block line %d" % (i + 1)] = (0.11 - i * 0.0055, 0.11 - i * 0.0055 - 0.004)
    for name, (y_top, y_bottom) in bands.items():
        written = dark_in(0.15, y_top, 0.2, y_bottom)
        if headless and written:
            fail("the %s written without fonts" % name)
        if not headless and written < 20:
            fail("nothing written for the %s" % name)
    below = dark_in(0.15, 0.11 - 3 * 0.0055, 0.205, 0.075)
    if below:
        fail("%d dark pixels below the text block's last line" % below)
    return ("OK: the view shows %d colours in %d of %d pixels of its frame and nothing outside it; "
            "the legend%s drawn (%s)" % (len(colours), len(filled), len(inner),
                                         " is" if headless else ", the title, the date and the text block are", png))


if __name__ == "__main__":
    print(main())

#!/usr/bin/env python3
"""Print layouts of the sample project printed into PDF end to end:
printsheets.oil, given the project file and two PDF files, runs in kavra
on the offscreen platform (--window, so that the sheets' texts have fonts)
over the build's data root; the PDF files are read back with poppler's
tools and checked where a person looks:

- the multi-page desktop gives three pages; each shows "Strana" with its
  number and the numbers of its left and right neighbours ("-" for none);
  the first page also the text block's lines and the legend's rows; every
  page's view shows the stand groups' boundaries;
- the desktop larger than the paper gives six pages (three across, two
  down), each with a part of the view.

The pages are kept as PPM pictures in the work folder, to look at.

usage: printsheets.py KAVRA DATA_ROOT WORK_DIR

Prints "OK: ..." and exits 0, or "FAIL: ..." and exits 1.
"""
import glob
import os
import re
import shutil
import subprocess
import sys


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def run(args):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        fail("%s ended with %d: %s" % (args[0], r.returncode, r.stderr.decode(errors="replace")))
    return r.stdout.decode("utf-8", errors="replace")


def pages(pdf):
    m = re.search(r"^Pages:\s+(\d+)", run(["pdfinfo", pdf]), re.M)
    return int(m.group(1)) if m else 0


def text(pdf, page):
    return run(["pdftotext", "-layout", "-enc", "UTF-8", "-f", str(page), "-l", str(page), pdf, "-"])


def picture(pdf, page, prefix, dpi=30):
    """The page as a PPM image: (width, height, rows of (r, g, b))."""
    run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-singlefile", pdf, prefix])
    data = open(prefix + ".ppm", "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def drawn(image, box=None):
    """The pixels that are not white (of the box (x0, y0, x1, y1), or the
    whole page)."""
    width, height, rows = image
    x0, y0, x1, y1 = box or (0, 0, width, height)
    n = 0
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            n += (row[3 * x], row[3 * x + 1], row[3 * x + 2]) != (255, 255, 255)
    return n


def main():
    if len(sys.argv) != 4:
        fail("usage: printsheets.py KAVRA DATA_ROOT WORK_DIR")
    kavra, root, work = sys.argv[1:4]
    for tool in ("pdfinfo", "pdftotext", "pdftoppm"):
        if not shutil.which(tool):
            print("OK: skipped, poppler-utils is not installed (%s)" % tool)
            return
    os.makedirs(work, exist_ok=True)
    projects = sorted(glob.glob(os.path.join(root, "PROJEKTY", "LHP_*.opr")))
    if not projects:
        fail("no project of the sample unit in " + root)
    book = os.path.join(work, "kniha.pdf")
    large = os.path.join(work, "velky.pdf")
    for f in (book, large):
        if os.path.exists(f):
            os.remove(f)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "printsheets.oil"), encoding="utf-8") as f:
        script = f.read()
    script = script.replace("@PROJECT@", "PROJEKTY/" + os.path.basename(projects[0]))
    script = script.replace("@PDF1@", book).replace("@PDF2@", large)
    oil = os.path.join(work, "printsheets.oil")
    with open(oil, "w", encoding="utf-8-sig") as f:
        f.write(script)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with open(os.path.join(work, "kavra.log"), "w") as log:
        r = subprocess.run([kavra, "--window", "--root", os.path.abspath(root), oil], stdout=log,
                           stderr=subprocess.STDOUT, env=env)
    log_text = open(os.path.join(work, "kavra.log"), encoding="utf-8", errors="replace").read()
    if r.returncode != 0 or "ERROR" in log_text:
        fail("kavra ended with %d:\n%s" % (r.returncode, log_text))
    for f in (book, large):
        if not os.path.exists(f):
            fail("no file " + f)

    # The multi-page desktop: three pages with their numbers.
    if pages(book) != 3:
        fail("the multi-page desktop printed %d pages, not 3" % pages(book))
    neighbours = {1: ("-", "2"), 2: ("1", "3"), 3: ("2", "-")}
    for page in (1, 2, 3):
        t = text(book, page)
        if not re.search(r"Strana\s+%d\b" % page, t):
            fail("page %d does not say its number:\n%s" % (page, t))
        left, right = neighbours[page]
        if not re.search(r"vlevo\s+%s\s+vpravo\s+%s" % (re.escape(left), re.escape(right)), t):
            fail("page %d does not name its neighbours %s and %s:\n%s" % (page, left, right, t))
        # The view's frame (0.17 x 0.18 m from 0.05 m above the page's lower
        # edge) holds the stand groups' boundaries; the page lies at the
        # printable area's centre.
        image = picture(book, page, os.path.join(work, "kniha-%d" % page))
        w, h = image[0], image[1]
        px = 30 / 0.0254
        box = (int(w / 2 - 0.08 * px), int(h / 2 - 0.09 * px + 0.04 * px),
               int(w / 2 + 0.08 * px), int(h / 2 + 0.08 * px))
        inside = (box[2] - box[0]) * (box[3] - box[1])
        if drawn(image, box) < 0.05 * inside:
            fail("the view of page %d shows too little of the map (%d of %d pixels)"
                 % (page, drawn(image, box), inside))
    first = text(book, 1)
    for line in ("Porostní mapa 1:10 000", "Lesní úsek 601000", "legenda 10", "legenda 11", "legenda 2"):
        if line not in first:
            fail("page 1 lacks %r:\n%s" % (line, first))
    if "Lesní úsek" in text(book, 2):
        fail("the text block of page 1 is on page 2 too")

    # The large desktop: tiled into 3 x 2 pages, each with stand groups.
    if pages(large) != 6:
        fail("the large desktop printed %d pages, not 6" % pages(large))
    # Every page holds a part of the sheet's edge and of the view; the
    # middle pages and most others a good deal of the map.
    full = 0
    for page in range(1, 7):
        image = picture(large, page, os.path.join(work, "velky-%d" % page))
        if drawn(image) < 500:
            fail("page %d of the large desktop shows next to nothing (%d pixels)" % (page, drawn(image)))
        full += drawn(image) > 0.025 * image[0] * image[1]
    if full < 4:
        fail("only %d pages of the large desktop show much of the map" % full)
    print("OK: the multi-page desktop printed 3 numbered pages with their neighbours, its text block and "
          "legend; the large desktop 6 pages, each with its part of the view (%s)" % work)


if __name__ == "__main__":
    main()

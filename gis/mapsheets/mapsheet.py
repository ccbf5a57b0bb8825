#!/usr/bin/env python3
"""The map sheet of the sample unit filled from a template and printed into
PDF end to end: mapsheet.oil, given the project, the template
(mapsheet_test.tpl with its ".MSI" file and its command file ".MSC") and the PDF file, runs in kavra on
the offscreen platform (--window, so that the texts have fonts) over the
build's data root. The PDF is read back with poppler's tools: one page with
the template's title, without the text the ".MSI" file removes and without
the text before the sheet's section, the view showing the map. The page is
kept as a PNG picture in the work folder, to look at.

usage: mapsheet.py KAVRA DATA_ROOT WORK_DIR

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


def ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def drawn(image, box):
    width, height, pixels = image
    x0, y0, x1, y1 = box
    n = 0
    for y in range(y0, y1):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(x0, x1):
            n += (row[3 * x], row[3 * x + 1], row[3 * x + 2]) != (255, 255, 255)
    return n


def main():
    if len(sys.argv) != 4:
        fail("usage: mapsheet.py KAVRA DATA_ROOT WORK_DIR")
    kavra, root, work = sys.argv[1:4]
    for tool in ("pdfinfo", "pdftotext", "pdftoppm"):
        if not shutil.which(tool):
            print("OK: skipped, poppler-utils is not installed (%s)" % tool)
            return
    os.makedirs(work, exist_ok=True)
    projects = sorted(glob.glob(os.path.join(root, "PROJEKTY", "LHP_*.opr")))
    if not projects:
        fail("no project of the sample unit in " + root)
    here = os.path.dirname(os.path.abspath(__file__))
    for name in ("mapsheet_test.tpl", "mapsheet_test.MSI", "mapsheet_test.MSC"):
        shutil.copy(os.path.join(here, name), os.path.join(work, name))
    pdf = os.path.join(work, "list.pdf")
    if os.path.exists(pdf):
        os.remove(pdf)
    with open(os.path.join(here, "mapsheet.oil"), encoding="utf-8") as f:
        script = f.read()
    script = script.replace("@PROJECT@", "PROJEKTY/" + os.path.basename(projects[0]))
    script = script.replace("@TEMPLATE@", os.path.join(work, "mapsheet_test.tpl"))
    script = script.replace("@COMMANDS@", os.path.join(work, "mapsheet_test.MSC"))
    script = script.replace("@DATADIR@", work).replace("@PDF@", pdf)
    oil = os.path.join(work, "mapsheet.oil")
    with open(oil, "w", encoding="utf-8-sig") as f:
        f.write(script)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with open(os.path.join(work, "kavra.log"), "w") as log:
        r = subprocess.run([kavra, "--window", "--root", os.path.abspath(root), oil], stdout=log,
                           stderr=subprocess.STDOUT, env=env)
    log_text = open(os.path.join(work, "kavra.log"), encoding="utf-8", errors="replace").read()
    if r.returncode != 0 or "ERROR" in log_text:
        fail("kavra ended with %d:\n%s" % (r.returncode, log_text))
    if not os.path.exists(pdf):
        fail("no file " + pdf)
    m = re.search(r"^Pages:\s+(\d+)", run(["pdfinfo", pdf]), re.M)
    if not m or int(m.group(1)) != 1:
        fail("the sheet printed %s pages, not 1" % (m.group(1) if m else "no"))
    text = run(["pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"])
    if "Porostní mapa 601000" not in text:
        fail("the sheet lacks its title as its command file sets it:\n" + text)
    for gone in ("SMAZAT", "pred listem"):
        if gone in text:
            fail("the sheet shows %r:\n%s" % (gone, text))
    run(["pdftoppm", "-r", "60", "-png", "-singlefile", pdf, os.path.join(work, "list")])
    run(["pdftoppm", "-r", "30", "-singlefile", pdf, os.path.join(work, "list")])
    image = ppm(os.path.join(work, "list.ppm"))
    w, h = image[0], image[1]
    # The view (0.17 x 0.2 m, 0.03 m above the sheet's lower edge) holds the
    # stand groups' boundaries; the sheet lies at the printable area's
    # centre.
    px = 30 / 0.0254
    box = (int(w / 2 - 0.08 * px), int(h / 2 - 0.135 * px + 0.035 * px),
           int(w / 2 + 0.08 * px), int(h / 2 - 0.135 * px + 0.225 * px))
    inside = (box[2] - box[0]) * (box[3] - box[1])
    if drawn(image, box) < 0.03 * inside:
        fail("the view shows too little of the map (%d of %d pixels)" % (drawn(image, box), inside))
    print("OK: the filled map sheet printed one page with its title and the map in its view (%s)" % work)


if __name__ == "__main__":
    main()

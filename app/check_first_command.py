#!/usr/bin/env python3
"""What the first command and the README's window build make: everything
the README's examples and the window use, not only the programs.

    check_first_command.py SOURCE_DIR BUILD_DIR NINJA

The targets are read where a user meets them: every `cmake --build build
--target ...` line of scripts/run.sh, and the one of the README's section
on the desktop program. For each, ninja lists the commands that building
those targets in a fresh build folder runs (`ninja -t commands`, which
follows every dependency); among them must be the ones that write

  the programs kavra, dendrix and tabledump,
  the sample unit registered in the catalogue of the data root,
  the sample unit's map project (PROJEKTY/LHP_<unit>_<year>.opr),
  the stroke fonts of the data root (Simp.CHR, Simp.LVF, Simp.KVF,
  Znacky.CHR), which the README's sample map draws its texts with,
  the two letter templates into "sablony" beside the programs, where the
  forest records' page "Sestavy" looks for them,
  the owners' workbook template and the query tab's valuation template.
And the README's first screen shows a picture of the program (a PNG under
docs/, which a test of the window takes) and says what each of the two
commands gives.

Prints "OK: ..." or "FAIL: ..." lines; exit 1 on a failure, 77 when the
build folder is not a Ninja build.
"""
import os
import re
import shlex
import subprocess
import sys


def targets_of(text):
    """The target lists of the `cmake --build build --target ...` lines."""
    found = []
    for line in text.split("\n"):
        line = re.sub(r"\s+#.*$", "", line.strip())
        m = re.match(r"^cmake --build build (.*)$", line)
        if not m:
            continue
        words = shlex.split(m.group(1))
        if "--target" in words:
            found.append(words[words.index("--target") + 1:])
    return found


def window_section(readme):
    """The README's section on the desktop program."""
    m = re.search(r"^## The desktop program\n(.*?)(?=^## )", readme, re.S | re.M)
    return m.group(1) if m else ""


def main():
    src, build, ninja = sys.argv[1:4]
    if not os.path.exists(os.path.join(build, "build.ninja")):
        print("SKIP: %s is not a Ninja build" % build)
        return 77
    unit = year = None
    for line in open(os.path.join(src, "forest/storage/sample/unit.txt"), encoding="utf-8", errors="replace"):
        if line.startswith("LHC_KOD="):
            unit = line.split("=", 1)[1].strip()
        if line.startswith("LHP_OD="):
            year = line.split("=", 1)[1].strip()
    b = os.path.abspath(build)
    needed = {
        # The links, named relative to the build folder as ninja runs them.
        "kavra": "-o app/kavra ",
        "dendrix": "-o app/dendrix ",
        "tabledump": "-o app/tabledump ",
        "the catalogue": "mkcatalogue --root %s/data" % b,
        "the map project": "mkproject %s/data %s %s" % (b, unit, year),
        "the stroke fonts": os.path.join(b, "data/Simp.LVF"),
        "the symbol font": os.path.join(b, "data/Znacky.CHR"),
        "the owner's letter": os.path.join(b, "app/sablony/dopis_vlastnikovi.dotx"),
        "the map letter": os.path.join(b, "app/sablony/mapa_porostu.dotx"),
        "the owners' workbook": os.path.join(b, "app/sablony/majitele.xltx"),
        "the valuation report": os.path.join(b, "app/sestavy/Oceneni.xltx"),
    }
    places = [("scripts/run.sh", targets_of(open(os.path.join(src, "scripts/run.sh"), encoding="utf-8").read()))]
    places.append(("the README's window build",
                   targets_of(window_section(open(os.path.join(src, "README.md"), encoding="utf-8").read()))))
    failed = False
    # The README's first screen: a picture of the program that a test takes
    # (a PNG under docs/) and what each of the two commands gives.
    readme = open(os.path.join(src, "README.md"), encoding="utf-8").read()
    first = "\n".join(readme.split("\n")[:45])
    pictures = re.findall(r"!\[[^]]*\]\((docs/[^)]+\.png)\)", first)
    if not pictures:
        print("FAIL: the README's first screen shows no picture of the program")
        failed = True
    for picture in pictures:
        with open(os.path.join(src, picture), "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                print("FAIL: %s is no PNG picture" % picture)
                failed = True
    m = re.search(r"^What they give:\n(.*?)\n\n(?=[^-\s])", first + "\n\nX", re.S | re.M)
    for command in ("scripts/run.sh", "scripts/test.sh"):
        if not m or not re.search(r"^- `%s`" % re.escape(command), m.group(1), re.M):
            print("FAIL: the README's first screen does not say what %s gives" % command)
            failed = True
    for where, lists in places:
        if not lists:
            print("FAIL: %s builds no target" % where)
            failed = True
            continue
        for targets in lists:
            run = subprocess.run([ninja, "-C", build, "-t", "commands"] + targets, capture_output=True, text=True)
            if run.returncode != 0:
                print("FAIL: %s: ninja knows no target among %s: %s" % (where, " ".join(targets), run.stderr.strip()))
                failed = True
                continue
            commands = run.stdout
            missing = [what for what, text in needed.items() if text not in commands]
            if missing:
                print("FAIL: %s (--target %s) does not make %s" % (where, " ".join(targets), ", ".join(missing)))
                failed = True
            else:
                print("OK: %s (--target %s) makes all %d" % (where, " ".join(targets), len(needed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

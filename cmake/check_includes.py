#!/usr/bin/env python3
"""Holds every folder library to its layer, and the storage libraries to the
table layer.

Two rules, both checked on every run:

1. A file of a folder library may include (with "...") only headers of its
   own folder and of the project libraries it links, directly or through
   them; a test file (*_test.cpp, *_test.h) also those its TEST_LINKS bring
   and those of the test programs' entry point (platform/testmain).
   The table of libraries is the one the configure step writes (name,
   folder, links, test links; one library a line, tab-separated, lists
   separated by ';').

2. The headers of the storage libraries are included only by the layer
   that owns them: SQLite's sqlite3.h, pxlib's paradox.h and shapelib's
   shapefil.h by the table layer (platform/tables), libpq's libpq-fe.h by
   the PostgreSQL layer (platform/pgsql), libzip's zip.h by the archive
   layer (platform/archive), whichever way they are written
   (<...> or "..."), in every source file of the repository (build trees
   and hidden folders aside). Also allowed: test files (*_test.cpp, *_test.h), which check
   written tables with those libraries as readers independent of ours; the
   benchmarks (bench/), which may use anything; and the files of
   THIRD_PARTY_ALLOWED, each with its reason (docs/architecture.md lists
   them too). An entry of that list whose file no longer includes such a
   header is a fault as well, so the list never allows more than is used.
   GDAL's headers (gdal*.h, cpl_*.h) are held to the raster layer
   (platform/raster) the same way.

3. The table of folders in docs/architecture.md ("Folders and what they
   may use") is the map of the libraries: every folder library has exactly
   one row (a row may name several folders; each is a folder of the
   repository and no folder is named by two rows), a library's row comes
   after the rows of the libraries it links (the order of building), and
   its "may use" cell agrees with its links.
   That cell names folders in backticks, each standing for itself and what
   it links (a bare name such as `ini` for the platform folder of that
   name); the folders named must be ones the library links, directly or
   through them, and together they must bring every library it links
   directly.

4. A seam: the files of a folder (tests aside) include the headers of a
   subsystem only through the one folder of it that SEAMS names: the main
   window reaches the GIS engine only through the embedded map component.

Before the real check the script runs the rules on a small tree of its own
making, with one fault of each kind and files that must pass, and fails when
it does not find exactly those faults. Prints every include or row that
breaks a rule. Exit 1 when there is one.
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')

# The headers of the storage libraries: the library's name and the one
# folder that may include it.
TABLE_LAYER = "platform/tables"
PG_LAYER = "platform/pgsql"
THIRD_PARTY = {"sqlite3.h": ("SQLite", TABLE_LAYER), "paradox.h": ("pxlib", TABLE_LAYER),
               "shapefil.h": ("shapelib", TABLE_LAYER), "libpq-fe.h": ("libpq", PG_LAYER),
               "zip.h": ("libzip", "platform/archive")}
THIRD_PARTY.update({name: ("GDAL", "platform/raster") for name in (
    "gdal.h", "gdal_priv.h", "gdal_frmts.h", "cpl_conv.h", "cpl_error.h", "cpl_string.h", "cpl_vsi.h")})
# Folders whose files may include them too.
THIRD_PARTY_FOLDERS = ("bench",)
# Files outside the table layer that include them, with the reason.
THIRD_PARTY_ALLOWED = {
    "forest/storage/sample/mksample.cpp":
        "the build tool that writes the sample unit's SQLite databases; it belongs to no "
        "folder library",
}
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp", ".cc")
# The test programs' entry point and checkers, which every test program
# links: its headers are open to every test file.
TEST_MAIN = "platform/testmain"

# The seams (rule 4): a folder, the subsystem whose headers its files reach
# only through a seam, and the seam's folder.
SEAMS = {"app/mainwindow": ("gis", "gis/component")}

# The map of the folders (rule 3): the file, relative to the root, and the
# heading of its table.
MAP_FILE = "docs/architecture.md"
MAP_HEADING = "## Folders and what they may use"
BACKTICKED = re.compile(r"`([^`]+)`")


def is_test_file(name):
    return name.endswith(("_test.cpp", "_test.h"))


def check_layers(table, root):
    """Rule 1; returns the faults."""
    libs = {}
    for line in open(table, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 4:
            continue
        name, folder, links, tests = parts
        libs[name] = (os.path.realpath(folder), [l for l in links.split(";") if l],
                      [l for l in tests.split(";") if l])

    def closure(names):
        seen, todo = set(), list(names)
        while todo:
            n = todo.pop()
            if n in seen or n not in libs:
                continue
            seen.add(n)
            todo.extend(libs[n][1])
        return seen

    root = os.path.realpath(root)
    faults = []
    for name, (folder, links, tests) in sorted(libs.items()):
        own = {folder}
        allowed = own | {libs[n][0] for n in closure(links)}
        allowed_tests = allowed | {libs[n][0] for n in closure(tests)} | {os.path.join(root, TEST_MAIN)}
        for entry in sorted(os.listdir(folder)):
            if not entry.endswith((".cpp", ".h")):
                continue
            is_test = is_test_file(entry)
            path = os.path.join(folder, entry)
            for number, text in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                target = os.path.join(root, m.group(1))
                if not os.path.exists(target):
                    target = os.path.join(folder, m.group(1))
                    if not os.path.exists(target):
                        continue  # generated or system header
                where = os.path.dirname(os.path.realpath(target))
                if where not in (allowed_tests if is_test else allowed):
                    faults.append("%s:%d: %s includes \"%s\", which %s does not link"
                                  % (os.path.relpath(path, root), number, name, m.group(1), name))
    return faults, len(libs)


def read_libraries(table, root):
    """The configure step's table: name -> (folder relative to root, links to
    project libraries), in the order of the file."""
    root = os.path.realpath(root)
    rows = {}
    for line in open(table, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 4:
            continue
        name, folder, links, _ = parts
        rel = os.path.relpath(os.path.realpath(folder), root).replace(os.sep, "/")
        rows[name] = (rel, [l for l in links.split(";") if l])
    return {n: (f, [l for l in links if l in rows]) for n, (f, links) in rows.items()}


def read_map(path):
    """The rows of the map's table: (line number, folders of the first cell,
    the last cell), in order."""
    rows, inside = [], False
    for number, text in enumerate(open(path, encoding="utf-8"), 1):
        if text.startswith("## "):
            inside = text.strip() == MAP_HEADING
            continue
        if not inside or not text.startswith("| `"):
            continue
        cells = text.strip().strip("|").split("|")
        rows.append((number, BACKTICKED.findall(cells[0]), cells[-1]))
    return rows


def check_map(libraries, map_path, root):
    """Rule 3 on the libraries of read_libraries; returns the faults."""
    where = os.path.basename(map_path)
    if not os.path.exists(map_path):
        return ["%s: missing; it maps the folder libraries" % map_path]
    rows = read_map(map_path)
    by_folder = {folder: name for name, (folder, _) in libraries.items()}
    faults, row_of = [], {}
    for index, (number, folders, _) in enumerate(rows):
        for folder in folders:
            if not os.path.isdir(os.path.join(root, folder)):
                faults.append("%s:%d: %s is no folder of the repository" % (where, number, folder))
            if folder in row_of:
                faults.append("%s:%d: %s is listed again (first on line %d); one row a folder"
                              % (where, number, folder, rows[row_of[folder]][0]))
            else:
                row_of[folder] = index
    for name, (folder, _) in libraries.items():
        if folder not in row_of:
            faults.append("%s: the folder library %s (%s) has no row in the table of folders"
                          % (where, folder, name))

    def closure(folders):
        seen, todo = set(), list(folders)
        while todo:
            f = todo.pop()
            if f in seen or f not in by_folder:
                continue
            seen.add(f)
            todo.extend(libraries[l][0] for l in libraries[by_folder[f]][1])
        return seen

    def named(cell):
        found = set()
        for token in BACKTICKED.findall(cell):
            if token in by_folder:
                found.add(token)
            elif "platform/" + token in by_folder:
                found.add("platform/" + token)
        return found

    for name, (folder, links) in libraries.items():
        if folder not in row_of:
            continue
        number, _, cell = rows[row_of[folder]]
        linked = [libraries[l][0] for l in links]
        for f in linked:
            if f in row_of and row_of[f] > row_of[folder]:
                faults.append("%s:%d: %s comes before %s, which it links; the rows follow the "
                              "order of building" % (where, number, folder, f))
        uses = named(cell)
        reach = closure(linked)
        for f in sorted(uses - reach):
            faults.append("%s:%d: %s may use %s by its row, but does not link it"
                          % (where, number, folder, f))
        brought = closure(uses)
        for f in sorted(set(linked) - brought):
            faults.append("%s:%d: %s links %s, which its row's \"may use\" does not bring"
                          % (where, number, folder, f))
    return faults


def source_files(root):
    """The repository's source files, as paths relative to root with '/'."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                rel = os.path.relpath(os.path.join(folder, f), root)
                yield rel.replace(os.sep, "/")


def check_third_party(root, allowed_files=None):
    """Rule 2; returns the faults."""
    if allowed_files is None:
        allowed_files = THIRD_PARTY_ALLOWED
    faults = []
    used_allowances = set()
    for rel in source_files(root):
        in_folder = any(rel.startswith(f + "/") for f in THIRD_PARTY_FOLDERS)
        is_test = is_test_file(os.path.basename(rel))
        path = os.path.join(root, rel)
        for number, text in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
            m = ANY_INCLUDE.match(text)
            if not m or os.path.basename(m.group(1)) not in THIRD_PARTY:
                continue
            library, layer = THIRD_PARTY[os.path.basename(m.group(1))]
            if rel.startswith(layer + "/") or in_folder or is_test:
                continue
            if rel in allowed_files:
                used_allowances.add(rel)
                continue
            faults.append("%s:%d: includes %s's header \"%s\"; only %s may (or add the file "
                          "to THIRD_PARTY_ALLOWED with its reason)"
                          % (rel, number, library, m.group(1), layer))
    for rel in sorted(set(allowed_files) - used_allowances):
        faults.append("%s: allowed to include the storage libraries' headers but includes "
                      "none (or is gone); drop it from THIRD_PARTY_ALLOWED" % rel)
    return faults


def check_seams(root, seams=None):
    """Rule 4; returns the faults."""
    if seams is None:
        seams = SEAMS
    faults = []
    for folder, (subsystem, seam) in sorted(seams.items()):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for entry in sorted(os.listdir(path)):
            if not entry.endswith(SOURCE_SUFFIXES) or is_test_file(entry):
                continue
            for number, text in enumerate(open(os.path.join(path, entry), encoding="utf-8",
                                               errors="replace"), 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                header = m.group(1)
                if header.startswith(subsystem + "/") and not header.startswith(seam + "/"):
                    faults.append("%s/%s:%d: includes \"%s\"; %s reaches %s only through %s"
                                  % (folder, entry, number, header, folder, subsystem, seam))
    return faults


def self_test():
    """Runs both rules on a made-up tree; returns what went wrong ([] when
    every fault was found and nothing else)."""
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

        write("low/low.h", "#pragma once\n")
        write("high/high.h", "#pragma once\n")
        write("high/high.cpp", '#include "high/high.h"\n#include "low/low.h"\n')
        write("low/bad.cpp", '#include "high/high.h"\n')                 # rule 1 fault
        write("low/ok_test.cpp", '#include "high/high.h"\n')             # via TEST_LINKS
        write(TABLE_LAYER + "/sqlite.cpp", "#include <sqlite3.h>\n")
        write(PG_LAYER + "/pg.cpp", "#include <libpq-fe.h>\n")
        write(TABLE_LAYER + "/pg.cpp", "#include <libpq-fe.h>\n")          # rule 2 fault
        write("high/store.cpp", "extern \"C\" {\n#  include <paradox.h>\n}\n")  # rule 2 fault
        write("high/quoted.cpp", '#include "shapefil.h"\n')              # rule 2 fault
        write("high/reader_test.cpp", "#include <paradox.h>\n")
        write("bench/bench.cpp", "#include <sqlite3.h>\n")
        write("tool/tool.cpp", "#include <sqlite3.h>\n")
        write("tool/old.cpp", "#include <QString>\n")                    # stale allowance
        write("build-x/gen.cpp", "#include <sqlite3.h>\n")
        table = os.path.join(root, "layers.txt")
        with open(table, "w", encoding="utf-8") as f:
            f.write("lib_low\t%s\t\tlib_high\n" % os.path.join(root, "low"))
            f.write("lib_high\t%s\tlib_low\t\n" % os.path.join(root, "high"))

        # Rule 3: a map with a library listed twice, one missing, one above
        # what it links, one naming what it does not link and one that does
        # not bring all it links.
        map_table = os.path.join(root, "map_layers.txt")
        with open(map_table, "w", encoding="utf-8") as f:
            for name, links in (("low", ""), ("high", "lib_low"), ("mid", "lib_low"),
                                ("top", "lib_mid;lib_high;Qt6::Core"), ("side", "lib_low"),
                                ("extra", "lib_low")):
                os.makedirs(os.path.join(root, name), exist_ok=True)
                f.write("lib_%s\t%s\t%s\t\n" % (name, os.path.join(root, name), links))
        libraries = read_libraries(map_table, root)
        write("docs/map.md", "# Map\n\n" + MAP_HEADING + "\n\n| folder | holds | may use |\n|---|---|---|\n"
              "| `low` | a | Qt Core |\n"                          # line 7
              "| `top` | b | `mid` and below, `high` |\n"           # 8: above mid
              "| `mid`, `docs` | c | `low` |\n"                     # (high has no row)
              "| `side` | e | `low`, `high` |\n"                    # 10: does not link high
              "| `low` | f | Qt Core |\n"                          # 11: low again
              "| `extra` | g | Qt Core |\n"                        # 12: does not bring low
              "| `gone` | h | `low` |\n"                           # 13: no such folder
              "\n## Other\n\n| `where` | why |\n|---|---|\n| `low` | not a map row |\n")
        map_faults = check_map(libraries, os.path.join(root, "docs/map.md"), root)
        write("docs/whole.md", MAP_HEADING + "\n\n| `low` | a | Qt Core |\n| `high` | b | `low` |\n"
              "| `mid`, `docs` | c | `low` |\n| `side` | e | `low` |\n| `extra` | g | `low` |\n"
              "| `top` | b | `mid` and below, `high` |\n")
        whole = check_map(libraries, os.path.join(root, "docs/whole.md"), root)
        if whole:
            return ["self-test: a fault reported in a true map: %s" % f for f in whole]
        # Rule 4: the seam of "seamed" into "low" is "low/seam".
        write("low/seam/seam.h", "#pragma once\n")
        write("seamed/through.cpp", '#include "low/seam/seam.h"\n')
        write("seamed/around.cpp", '#include "high/high.h"\n#include "low/low.h"\n')  # rule 4 fault
        write("seamed/around_test.cpp", '#include "low/low.h"\n')
        seam_faults = check_seams(root, {"seamed": ("low", "low/seam")})
        layer_faults, _ = check_layers(table, root)
        third = check_third_party(root, {"tool/tool.cpp": "a tool", "tool/old.cpp": "gone"})
        expected = [("low/bad.cpp:1:", layer_faults),
                    ("high/store.cpp:2:", third),
                    ("high/quoted.cpp:1:", third),
                    (TABLE_LAYER + "/pg.cpp:1:", third),
                    ("tool/old.cpp:", third),
                    ("map.md:11: low is listed again", map_faults),
                    ("map.md: the folder library high (lib_high) has no row", map_faults),
                    ("map.md:8: top comes before mid", map_faults),
                    ("map.md:10: side may use high", map_faults),
                    ("map.md:12: extra links low", map_faults),
                    ("map.md:13: gone is no folder", map_faults),
                    ("seamed/around.cpp:2:", seam_faults)]
        problems = []
        for prefix, faults in expected:
            if not any(f.startswith(prefix) for f in faults):
                problems.append("self-test: no fault reported for %s" % prefix)
        reported = layer_faults + third + map_faults + seam_faults
        for f in reported:
            if not any(f.startswith(prefix) for prefix, _ in expected):
                problems.append("self-test: a fault reported where there is none: %s" % f)
        return problems


def main(table, root):
    problems = self_test()
    for p in problems:
        print(p)
    if problems:
        return 1
    faults, count = check_layers(table, root)
    third = check_third_party(os.path.realpath(root))
    map_faults = check_map(read_libraries(table, root), os.path.join(root, MAP_FILE), root)
    seam_faults = check_seams(os.path.realpath(root))
    for f in faults + third + map_faults + seam_faults:
        print(f)
    print("%d libraries checked, %d includes outside their layer, %d includes of the storage "
          "libraries outside their layer, %d faults of the map of folders"
          % (count, len(faults), len(third), len(map_faults)))
    if seam_faults:
        print("%d includes around a seam" % len(seam_faults))
    return 1 if faults or third or map_faults or seam_faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

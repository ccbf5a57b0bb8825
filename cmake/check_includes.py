#!/usr/bin/env python3
"""Holds every folder library to its layer, and the storage libraries to the
table layer.

Two rules, both checked on every run:

1. A file of a folder library may include (with "...") only headers of its
   own folder and of the project libraries it links, directly or through
   them; a test file (*_test.cpp, *_test.h) also those its TEST_LINKS bring.
   The table of libraries is the one the configure step writes (name,
   folder, links, test links; one library a line, tab-separated, lists
   separated by ';').

2. The headers of the storage libraries are included only by the layer
   that owns them: SQLite's sqlite3.h, pxlib's paradox.h and shapelib's
   shapefil.h by the table layer (platform/tables), libpq's libpq-fe.h by
   the PostgreSQL layer (platform/pgsql), whichever way they are written
   (<...> or "..."), in every source file of the repository (build trees
   and hidden folders aside). Also allowed: test files (*_test.cpp, *_test.h), which check
   written tables with those libraries as readers independent of ours; the
   benchmarks (bench/), which may use anything; and the files of
   THIRD_PARTY_ALLOWED, each with its reason (docs/architecture.md lists
   them too). An entry of that list whose file no longer includes such a
   header is a fault as well, so the list never allows more than is used.

Before the real check the script runs both rules on a small tree of its own
making, with one fault of each kind and files that must pass, and fails when
it does not find exactly those faults. Prints every include that breaks a
rule. Exit 1 when there is one.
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
               "shapefil.h": ("shapelib", TABLE_LAYER), "libpq-fe.h": ("libpq", PG_LAYER)}
# Folders whose files may include them too.
THIRD_PARTY_FOLDERS = ("bench",)
# Files outside the table layer that include them, with the reason.
THIRD_PARTY_ALLOWED = {
    "forest/storage/sample/mksample.cpp":
        "the build tool that writes the sample unit's SQLite databases; it belongs to no "
        "folder library",
}
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp", ".cc")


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
        allowed_tests = allowed | {libs[n][0] for n in closure(tests)}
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

        layer_faults, _ = check_layers(table, root)
        third = check_third_party(root, {"tool/tool.cpp": "a tool", "tool/old.cpp": "gone"})
        expected = [("low/bad.cpp:1:", layer_faults),
                    ("high/store.cpp:2:", third),
                    ("high/quoted.cpp:1:", third),
                    (TABLE_LAYER + "/pg.cpp:1:", third),
                    ("tool/old.cpp:", third)]
        problems = []
        for prefix, faults in expected:
            if not any(f.startswith(prefix) for f in faults):
                problems.append("self-test: no fault reported for %s" % prefix)
        reported = layer_faults + third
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
    for f in faults + third:
        print(f)
    print("%d libraries checked, %d includes outside their layer, %d includes of the storage "
          "libraries outside their layer" % (count, len(faults), len(third)))
    return 1 if faults or third else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

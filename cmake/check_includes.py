#!/usr/bin/env python3
"""Holds every folder library to its layer.

A file of a folder library may include (with "...") only headers of its own
folder and of the project libraries it links, directly or through them; a
test file (*_test.cpp, *_test.h) also those its TEST_LINKS bring. Reads the
table the configure step writes (name, folder, links, test links; one
library a line, tab-separated, lists separated by ';') and prints every
include that breaks the rule. Exit 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(table, root):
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
            is_test = entry.endswith(("_test.cpp", "_test.h"))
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
    for f in faults:
        print(f)
    print("%d libraries checked, %d includes outside their layer" % (len(libs), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

#!/usr/bin/env python3
"""Runs kavra on a script and then on the expression of every case of a
table, and compares what each printed with the case's expected lines.

usage: kavracases.py KAVRA SCRIPT CASES

CASES holds one case a line: the expression, a tab, the expected output
(lines separated by a literal \\n; nothing after the tab is one empty
line). Blank lines and
lines starting with # are left out. Exit 1 with a report of every case
that printed something else.
"""
import subprocess
import sys

MARK = "@@case@@"


def main():
    kavra, script, table = sys.argv[1:4]
    cases = []
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            expression, _, expected = line.partition("\t")
            cases.append((number, expression, expected.split("\\n")))
    args = [kavra, script, "-e", '"%s"' % MARK]
    for _, expression, _ in cases:
        args += ["-e", expression, "-e", '"%s"' % MARK]
    run = subprocess.run(args, capture_output=True, text=True, encoding="utf-8")
    lines = [l.rstrip("\r") for l in run.stdout.split("\n")]
    if lines and lines[-1] == "":
        lines.pop()
    # What each case printed: the lines between two marks.
    chunks, current = [], None
    for l in lines:
        if l == MARK:
            if current is not None:
                chunks.append(current)
            current = []
        elif current is not None:
            current.append(l)
    failed = 0
    if len(chunks) != len(cases):
        print("kavra printed %d answers for %d cases (exit %d)" % (len(chunks), len(cases), run.returncode))
        print(run.stdout)
        print(run.stderr)
        return 1
    for (number, expression, expected), got in zip(cases, chunks):
        if got != expected:
            failed += 1
            print("line %d: %s\n  expected: %r\n  got:      %r" % (number, expression, expected, got))
    if run.returncode != 0:
        print("kavra exited with %d" % run.returncode)
        print(run.stderr)
        failed += 1
    print("%d cases, %d failed" % (len(cases), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs every console example of the README as a new user would after the
first command, and compares what it prints with what the README shows.

    check_readme_examples.py README BUILD_DIR SOURCE_DIR WORK_DIR

An example is an indented line of the README that starts with
"build/app/kavra" or "cp -r build/data" (a line ending with a backslash
goes on on the next one; a usage line with "[" is no example); the indented
lines under it, up to the next example or the end of the block, are what it
prints. There "..." alone stands for any number of lines, "..." or "…"
within a line for any text, and "~" for the home folder.

Each example runs in bash in a folder of its own making that looks like the
repository after `scripts/run.sh`: `build/app` is the build's program
folder, `build/data` a copy of the data root the build wrote (so the
examples that write leave the build's sample as it was; `kavra` is given
that copy as its root where the example names none, as the program takes
`build/data` beside `build/app`), `examples` the repository's scripts;
HOME is a folder of its own, so the writable root is
`~/.local/share/dendrix24` below it, and `/tmp/kopie` a folder of the work
folder. Every example must end with 0, print no "ERROR " line, print on
standard error none of the object files' messages about a class's
properties (a property "is Read or Write Only!", "is not Element!", a type
error or conversion, a lost property: the declarations and the files do not
agree), and print the lines the README shows. Prints "OK: ..." or
"FAIL: ..." lines; exit 1 on a failure.
"""
import os
import re
import shutil
import subprocess
import sys

COMMAND = re.compile(r"^(build/app/kavra\b|cp -r build/data\b)")
# What the object files' writer and reader say of a property of a class.
PROPERTY_MESSAGE = re.compile(
    r'property "[^"]*" (is Read or Write Only!|is not Element!|type error: |type conv\.: )| lost property: ')


def examples(readme):
    """[(command, [expected lines])] in the README's order."""
    found = []
    lines = open(readme, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.startswith("    "):
            continue
        text = line[4:]
        if not COMMAND.match(text) or "[" in text:
            continue
        while text.endswith("\\") and i < len(lines):
            text = text[:-1] + " " + lines[i].strip()
            i += 1
        text = re.sub(r"\s{2,}#.*$", "", text).strip()
        expected = []
        while i < len(lines) and lines[i].startswith("    ") and not COMMAND.match(lines[i][4:]):
            expected.append(lines[i][4:].rstrip())
            i += 1
        found.append((text, expected))
    return found


def pattern(line, home):
    """The regular expression of one expected line."""
    line = re.sub(r"(^|(?<= ))~(?=/)", lambda m: m.group(1) + home, line)
    parts = re.split(r"\.\.\.|…", line)
    return re.compile("^" + ".*".join(re.escape(p) for p in parts) + "$")


def matches(expected, printed, home):
    """Whether the printed lines are the expected ones, "..." lines skipping
    any number of them; the text of the first difference otherwise."""
    def walk(e, p):
        if e == len(expected):
            return True
        if expected[e] == "...":
            return any(walk(e + 1, k) for k in range(p, len(printed) + 1))
        return p < len(printed) and pattern(expected[e], home).match(printed[p]) is not None and walk(e + 1, p + 1)

    if walk(0, 0):
        return None
    return "expected:\n  " + "\n  ".join(expected) + "\nprinted:\n  " + "\n  ".join(printed[:12])


def main():
    if len(sys.argv) != 5:
        print("usage: check_readme_examples.py README BUILD_DIR SOURCE_DIR WORK_DIR")
        return 2
    readme, build, source, work = (os.path.abspath(a) for a in sys.argv[1:])
    shutil.rmtree(work, ignore_errors=True)
    run = os.path.join(work, "run")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(run, "build"))
    os.makedirs(home)
    os.symlink(os.path.join(build, "app"), os.path.join(run, "build", "app"))
    shutil.copytree(os.path.join(build, "data"), os.path.join(run, "build", "data"), symlinks=True)
    os.symlink(os.path.join(source, "examples"), os.path.join(run, "examples"))
    root = os.path.join(run, "build", "data")

    env = {k: v for k, v in os.environ.items() if k not in ("DENDRIX24_ROOT", "XDG_DATA_HOME")}
    env["HOME"] = home
    env["PWD"] = run

    found = examples(readme)
    if len(found) < 6:
        print("FAIL: the README shows %d console examples; expected at least 6" % len(found))
        return 1
    failed = False
    for n, (command, expected) in enumerate(found, 1):
        shell = command.replace("/tmp/kopie", os.path.join(work, "kopie"))
        if "--root" not in shell:
            shell = shell.replace("build/app/kavra", "build/app/kavra --root " + root, 1)
        done = subprocess.run(["bash", "-c", shell], cwd=run, env=env, capture_output=True, timeout=600)
        out = done.stdout.decode("utf-8", "replace").splitlines()
        err = done.stderr.decode("utf-8", "replace")
        with open(os.path.join(work, "example%d.txt" % n), "w", encoding="utf-8") as f:
            f.write("$ %s\n%s\n--- stderr\n%s" % (shell, "\n".join(out), err))
        problem = None
        if done.returncode != 0:
            problem = "ended with %d: %s" % (done.returncode, err.strip().splitlines()[-3:])
        elif any(line.startswith("ERROR ") for line in out):
            problem = "printed " + next(line for line in out if line.startswith("ERROR "))
        elif any(PROPERTY_MESSAGE.search(line) for line in err.splitlines()):
            problem = "printed on standard error " + next(
                line for line in err.splitlines() if PROPERTY_MESSAGE.search(line))
        else:
            problem = matches(expected, out, home)
        if problem:
            failed = True
            print("FAIL: %s\n%s" % (command, problem))
        else:
            print("ok: %s" % command)
    if failed:
        return 1
    print("OK: %d console examples of the README" % len(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fuzz corpora kept as text: one input a line, its bytes escaped.

    corpus.py pack FILE DIR...    every regular file of the folders (in name
                                  order, duplicates once) into FILE
    corpus.py unpack DIR FILE...  each input of the files into DIR as a file
                                  of its own (DIR emptied of earlier ones)

In a packed file, printable ASCII stands for itself but the backslash
(written \\\\); a line end is \\n, a carriage return \\r, a tab \\t, any other
byte \\xHH; the empty input is \\e. A line starting with '#' is a comment
(an input starting with that byte has it escaped) and an empty line is
passed over. Inputs keep no names: the folder a replay reads holds them as
<FILE's stem>-<n>.
"""
import os
import sys


def escape(data):
    out = []
    for i, b in enumerate(data):
        if b == 0x5C:
            out.append("\\\\")
        elif b == 0x0A:
            out.append("\\n")
        elif b == 0x0D:
            out.append("\\r")
        elif b == 0x09:
            out.append("\\t")
        elif 0x20 <= b < 0x7F and not (i == 0 and b == 0x23):
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out) if data else "\\e"


def unescape(line, where):
    out = bytearray()
    i = 0
    n = len(line)
    while i < n:
        c = line[i]
        if c != "\\":
            out.append(ord(c))
            i += 1
            continue
        if i + 1 >= n:
            raise ValueError("%s: a backslash ends the line" % where)
        e = line[i + 1]
        if e == "x":
            out.append(int(line[i + 2:i + 4], 16))
            i += 4
            continue
        simple = {"\\": 0x5C, "n": 0x0A, "r": 0x0D, "t": 0x09}
        if e == "e":
            i += 2
            continue
        if e not in simple:
            raise ValueError("%s: unknown escape \\%s" % (where, e))
        out.append(simple[e])
        i += 2
    return bytes(out)


def read_packed(path):
    inputs = []
    with open(path, "r", encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            inputs.append(unescape(line, "%s:%d" % (path, number)))
    return inputs


def pack(target, folders):
    seen = set()
    lines = []
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            if data in seen:
                continue
            seen.add(data)
            lines.append(escape(data))
    header = "# Fuzz corpus, one input a line (cmake/fuzz/corpus.py unpack DIR %s).\n" % os.path.basename(target)
    with open(target, "w", encoding="ascii") as f:
        f.write(header)
        for line in lines:
            f.write(line + "\n")
    print("%s: %d inputs" % (target, len(lines)))


def unpack(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            os.remove(path)
    count = 0
    for packed in files:
        stem = os.path.splitext(os.path.basename(packed))[0]
        for n, data in enumerate(read_packed(packed)):
            with open(os.path.join(folder, "%s-%04d" % (stem, n)), "wb") as f:
                f.write(data)
            count += 1
    if count == 0:
        sys.exit("corpus.py: %s hold no input" % " ".join(files))
    print("%s: %d inputs" % (folder, count))


def main(argv):
    if len(argv) >= 3 and argv[0] == "pack":
        pack(argv[1], argv[2:])
    elif len(argv) >= 3 and argv[0] == "unpack":
        unpack(argv[1], argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])

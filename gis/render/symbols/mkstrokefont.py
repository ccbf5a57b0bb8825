#!/usr/bin/env python3
"""Writes stroke font files in the stroked-font layout the symbols read:
128 bytes of preamble ("PK", 8, 8, a description, 0x1A), then the header
(signature '+', count, first code, offset of the strokes, capital height),
the offsets and widths of the characters and their strokes, two bytes a
point: x and y as signed 7-bit numbers, bit 7 of the first byte set for a
move or a line, bit 7 of the second set for a line; 0, 0 ends a character,
whose last point is a move to its advance width on the base line.

usage: mkstrokefont.py description.txt out1 [out2 ...]
"""
import sys

FIRST, LAST = 0x20, 0x7E
BEARING = 2


def parse(path):
    cap = 18
    glyphs = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("cap "):
                cap = int(line.split()[1])
                continue
            head, _, body = line.partition("|")
            key, width = head.split()
            code = int(key, 16) if key.startswith("0x") else ord(key)
            lines = []
            for part in body.split(";"):
                points = [tuple(int(v) for v in p.split(",")) for p in part.split()]
                if points:
                    lines.append(points)
            if code in glyphs:
                sys.exit(f"{path}:{number}: character {key} twice")
            glyphs[code] = (int(width), lines)
    for code in range(ord("a"), ord("z") + 1):
        if code not in glyphs and code - 32 in glyphs:
            width, lines = glyphs[code - 32]
            glyphs[code] = (width, [[(x, round(y * 2 / 3)) for x, y in pl] for pl in lines])
    return cap, glyphs


def point(x, y, draw):
    if not (-64 <= x <= 63 and -64 <= y <= 63):
        raise ValueError(f"point {x},{y} out of range")
    return bytes([(x & 0x7F) | 0x80, (y & 0x7F) | (0x80 if draw else 0)])


def strokes(width, lines):
    out = bytearray()
    for pl in lines:
        for i, (x, y) in enumerate(pl):
            out += point(x + BEARING, y, i > 0)
    out += point(width, 0, False)
    out += b"\0\0"
    return bytes(out)


def font_bytes(cap, glyphs):
    count = LAST - FIRST + 1
    data = []
    widths = []
    for code in range(FIRST, LAST + 1):
        width, lines = glyphs.get(code, (10, []))
        data.append(strokes(width, lines))
        widths.append(width)
    vectors = 16 + 3 * count
    header = bytearray(16)
    header[0] = ord("+")
    header[1] = count
    header[4] = FIRST
    header[5:7] = vectors.to_bytes(2, "little")
    header[8] = cap
    header[10] = 0xFD  # descender, not read
    offsets = bytearray()
    pos = 0
    for d in data:
        offsets += pos.to_bytes(2, "little")
        pos += len(d)
    preamble = b"PK\x08\x08Dendrix24 stroke font Simp\x1a"
    preamble += bytes(128 - len(preamble))
    return preamble + bytes(header) + bytes(offsets) + bytes(widths) + b"".join(data)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cap, glyphs = parse(sys.argv[1])
    blob = font_bytes(cap, glyphs)
    for out in sys.argv[2:]:
        with open(out, "wb") as f:
            f.write(blob)


if __name__ == "__main__":
    main()

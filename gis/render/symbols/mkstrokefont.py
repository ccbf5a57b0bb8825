#!/usr/bin/env python3
"""Writes stroke font files in the stroked-font layout the symbols read:
128 bytes of preamble ("PK", 8, 8, a description, 0x1A), then the header
(signature '+', count, first code, offset of the strokes, capital height),
the offsets and widths of the characters and their strokes, two bytes a
point: x and y as signed 7-bit numbers, bit 7 of the first byte set for a
move or a line, bit 7 of the second set for a line; 0, 0 ends a character,
whose last point is a move to its advance width on the base line.

A font file holds the printable ASCII characters; given a code page
(--cp NAME before the files it applies to: cp437, cp852, kamenicky), it
holds also the letters of that code page's upper half that the description
can make: a letter of its own, or a base letter with accents (a letter
whose Unicode decomposition is a described letter followed by described
accents). An accent is drawn centred over the letter's strokes, two units
above their top, the next accent above the previous one.

usage: mkstrokefont.py description.txt [--cp NAME] out1 [[--cp NAME] out2 ...]
"""
import sys
import unicodedata

FIRST, LAST = 0x20, 0x7E
BEARING = 2
ACCENT_GAP = 2

# The Kamenický code page, which Python has no codec for: its letters from
# 0x80 up; the other codes of its upper half are not letters.
KAMENICKY = {
    0x80: "Č", 0x81: "ü", 0x82: "é", 0x83: "ď", 0x84: "ä", 0x85: "Ď", 0x86: "Ť", 0x87: "č",
    0x88: "ě", 0x89: "Ě", 0x8A: "Ĺ", 0x8B: "Í", 0x8C: "ľ", 0x8D: "ĺ", 0x8E: "Ä", 0x8F: "Á",
    0x90: "É", 0x91: "ž", 0x92: "Ž", 0x93: "ô", 0x94: "ö", 0x95: "Ó", 0x96: "ů", 0x97: "Ú",
    0x98: "ý", 0x99: "Ö", 0x9A: "Ü", 0x9B: "Š", 0x9C: "Ľ", 0x9D: "Ý", 0x9E: "Ř", 0x9F: "ť",
    0xA0: "á", 0xA1: "í", 0xA2: "ó", 0xA3: "ú", 0xA4: "ň", 0xA5: "Ň", 0xA6: "Ů", 0xA7: "Ô",
    0xA8: "š", 0xA9: "ř", 0xAA: "ŕ", 0xAB: "Ŕ",
}


def parse(path):
    cap = 18
    glyphs = {}
    accents = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("cap "):
                cap = int(line.split()[1])
                continue
            head, _, body = line.partition("|")
            lines = []
            for part in body.split(";"):
                points = [tuple(int(v) for v in p.split(",")) for p in part.split()]
                if points:
                    lines.append(points)
            if head.startswith("accent "):
                accents[int(head.split()[1], 16)] = lines
                continue
            key, width = head.split()
            code = int(key, 16) if key.startswith("0x") else ord(key)
            if code in glyphs:
                sys.exit(f"{path}:{number}: character {key} twice")
            glyphs[code] = (int(width), lines)
    for code in range(ord("a"), ord("z") + 1):
        if code not in glyphs and code - 32 in glyphs:
            width, lines = glyphs[code - 32]
            glyphs[code] = (width, [[(x, round(y * 2 / 3)) for x, y in pl] for pl in lines])
    return cap, glyphs, accents


def compose(char, glyphs, accents):
    """The width and strokes of a character: its own, or those of its base
    letter with its accents over it; None when the description cannot make
    it."""
    if ord(char) in glyphs:
        return glyphs[ord(char)]
    parts = unicodedata.normalize("NFD", char)
    base, marks = parts[0], parts[1:]
    if ord(base) >= 0x80 or ord(base) not in glyphs or not marks:
        return None
    if any(ord(m) not in accents for m in marks):
        return None
    width, lines = glyphs[ord(base)]
    points = [p for pl in lines for p in pl]
    if not points:
        return None
    centre = (min(x for x, _ in points) + max(x for x, _ in points)) // 2
    top = max(y for _, y in points)
    lines = list(lines)
    for m in marks:
        accent = accents[ord(m)]
        bottom = top + ACCENT_GAP
        lines += [[(centre + x, bottom + y) for x, y in pl] for pl in accent]
        top = bottom + max(y for pl in accent for _, y in pl)
    return width, lines


def code_page_glyphs(glyphs, accents, code_page):
    """The characters of the font file in the code page: ASCII and what of
    the upper half the description can make, by code."""
    out = {code: g for code, g in glyphs.items() if FIRST <= code <= LAST}
    if not code_page:
        return out
    for code in range(0x80, 0x100):
        if code_page == "kamenicky":
            char = KAMENICKY.get(code)
        else:
            char = bytes([code]).decode(code_page)
        made = compose(char, glyphs, accents) if char else None
        if made:
            out[code] = made
    return out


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
    last = max([LAST] + list(glyphs))
    count = last - FIRST + 1
    data = []
    widths = []
    for code in range(FIRST, last + 1):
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
    cap, glyphs, accents = parse(sys.argv[1])
    code_page = None
    args = sys.argv[2:]
    while args:
        arg = args.pop(0)
        if arg == "--cp":
            code_page = args.pop(0)
            if code_page != "kamenicky":
                "".encode(code_page)
            continue
        blob = font_bytes(cap, code_page_glyphs(glyphs, accents, code_page))
        with open(arg, "wb") as f:
            f.write(blob)


if __name__ == "__main__":
    main()

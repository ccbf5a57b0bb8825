#!/usr/bin/env python3
"""What the end-to-end runs read of the program's pictures (8-bit RGB or RGBA
PNG files, not interlaced), without any image library:

  pngcheck.py colours FILE            the number of colours of the picture
  pngcheck.py edges FILE              the colours of its outermost rows and
                                      columns (hexadecimal RGB, sorted)
  pngcheck.py pixel FILE X Y          the colour of one pixel (hexadecimal RGB)
  pngcheck.py share FILE RGB X Y W H  the share (0 to 1) of the pixels of
                                      that colour in the rectangle
  pngcheck.py differ FILE OTHER X Y W H
                                      the share (0 to 1) of the pixels of the
                                      rectangle whose colours differ in the
                                      two pictures (of one size)
  pngcheck.py became FILE OTHER RGB RGB2 X Y W H
                                      in the rectangle, the number of pixels of
                                      colour RGB in FILE that are RGB2 in OTHER,
                                      and the number of RGB2 in OTHER
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit(path + ': not a PNG file')
    pos, idat, ihdr = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        if kind == b'IDAT':
            idat += body
        pos += 12 + n
    w, h, depth, ctype, _, _, interlace = ihdr
    if depth != 8 or ctype not in (2, 6) or interlace != 0:
        raise SystemExit(path + ': not an 8-bit RGB picture')
    bpp = 3 if ctype == 2 else 4
    raw, stride, prev, rows, i = zlib.decompress(idat), w * bpp, bytearray(w * bpp), [], 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([bytes(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return w, h, rows


def main(argv):
    what, path = argv[1], argv[2]
    w, h, rows = read(path)
    if what == 'colours':
        print(len({c for row in rows for c in row}))
    elif what == 'edges':
        seen = set(rows[0]) | set(rows[-1]) | {row[0] for row in rows} | {row[-1] for row in rows}
        print(' '.join(sorted(c.hex() for c in seen)))
    elif what == 'pixel':
        x, y = int(argv[3]), int(argv[4])
        print(rows[y][x].hex())
    elif what == 'share':
        colour = bytes.fromhex(argv[3])
        x0, y0, rw, rh = (int(v) for v in argv[4:8])
        cells = [rows[y][x] for y in range(max(y0, 0), min(y0 + rh, h)) for x in range(max(x0, 0), min(x0 + rw, w))]
        print('%.4f' % (sum(1 for c in cells if c == colour) / len(cells) if cells else 0))
    elif what == 'differ':
        ow, oh, other = read(argv[3])
        if (ow, oh) != (w, h):
            raise SystemExit(path + ' and ' + argv[3] + ' differ in size')
        x0, y0, rw, rh = (int(v) for v in argv[4:8])
        cells = [(rows[y][x], other[y][x]) for y in range(max(y0, 0), min(y0 + rh, h))
                 for x in range(max(x0, 0), min(x0 + rw, w))]
        print('%.4f' % (sum(1 for a, b in cells if a != b) / len(cells) if cells else 0))
    elif what == 'became':
        ow, oh, other = read(argv[3])
        if (ow, oh) != (w, h):
            raise SystemExit(path + ' and ' + argv[3] + ' differ in size')
        was, now = bytes.fromhex(argv[4]), bytes.fromhex(argv[5])
        x0, y0, rw, rh = (int(v) for v in argv[6:10])
        cells = [(rows[y][x], other[y][x]) for y in range(max(y0, 0), min(y0 + rh, h))
                 for x in range(max(x0, 0), min(x0 + rw, w))]
        print(sum(1 for a, b in cells if a == was and b == now), sum(1 for _, b in cells if b == now))
    else:
        raise SystemExit('pngcheck.py: what is ' + what + '?')


if __name__ == '__main__':
    main(sys.argv)

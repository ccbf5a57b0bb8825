#!/bin/bash
# kavra --window on the offscreen platform shows the sample map in a map
# window, writes the window's image, zooms in by F5 about the view's centre
# and writes it again, shows the whole map again and highlights one stand
# group; then the window is freed and kavra ends. The images must be of the
# window's image size and hold more than the page colour, the zoomed one
# must differ from the first, and the highlight must change a small part of
# the whole view only. With DX_PICTURES_DIR set
# the images are copied there.
#   check_mapwindow_image.sh KAVRA DATA_ROOT MODEL_OIL WINDOW_OIL WORK_DIR
set -u
kavra=$1 root=$2 model=$3 window=$4 work=$5
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cat "$model" "$window" >"$work/run.oil"
"$kavra" --window --root "$root" "$work/run.oil" \
  -e "G.Device.SaveToFile = \"$work/mapwindow.png\"" \
  -e "G.Scale" \
  -e "K:TKavraKeyEvent" -e "K = CREATE(KavraKeyEvent, klavesa)" -e "K.Receiver = G" -e "K.Key = {116}" \
  -e "K.PostIt = {66}" \
  -e "G.Scale" \
  -e "G.Device.SaveToFile = \"$work/mapwindow_zoom.png\"" \
  -e "G.ViewAll = \"True\"" -e "G.ElementForPattern = U" \
  -e "G.Device.SaveToFile = \"$work/mapwindow_pattern.png\"" \
  -e "G.FreeForm = \"True\"" >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ $status = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "kavra ended with $status"; }
grep -q ERROR "$work/out.txt" && { cat "$work/out.txt"; fail "a script line failed"; }
python3 - "$work/mapwindow.png" "$work/mapwindow_zoom.png" "$work/out.txt" "$work/mapwindow_pattern.png" <<'PY' || fail "the images"
import struct, sys, zlib
def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), (depth, ctype)
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, rows, prev, i = zlib.decompress(idat), [], bytearray(w * bpp), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + w * bpp])
        i += 1 + w * bpp
        for x in range(len(line)):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line)); prev = line
    return w, h, {row[x:x + 3] for row in rows for x in range(0, len(row), bpp)}, rows
w1, h1, c1, r1 = pixels(sys.argv[1])
w2, h2, c2, r2 = pixels(sys.argv[2])
scales = [float(l) for l in open(sys.argv[3]) if "." in l and l.strip().replace(".", "", 1).isdigit()]
print("image %dx%d, %d colours; zoomed %d colours; scales %s" % (w1, h1, len(c1), len(c2), scales))
assert w1 > 500 and h1 > 400 and (w1, h1) == (w2, h2), "image size"
assert len(c1) > 8 and len(c2) > 8, "the map is not in the image"
assert r1 != r2, "zooming changed nothing"
assert len(scales) == 2 and abs(scales[1] - scales[0] / 2) < 1e-6 * scales[0], "F5 halves the scale"
# The highlight of one stand group over the whole view again: the picture
# changes there only, not redrawn as a whole.
w3, h3, c3, r3 = pixels(sys.argv[4])
changed = sum(a != b for ra, rb in zip(r1, r3) for a, b in zip(ra, rb))
print("the highlight changed %d bytes of the whole view" % changed)
assert 0 < changed < len(r1) * len(r1[0]) // 20, "the highlight"
PY
if [ -n "${DX_PICTURES_DIR:-}" ]; then cp "$work"/mapwindow*.png "$DX_PICTURES_DIR/"; fi
echo "OK: the map window's images"

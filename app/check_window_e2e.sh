#!/bin/bash
# The desktop program from start to end on the sample unit, under a virtual
# X server: the unit is connected from the unit list, the header steps to
# the next stand, the window and the book's preview of its stand group are
# pictured, the stand's text is edited in its field, "Konec" saves it.
# Then the text must be in the unit's SQLite database (read by the sqlite3
# program), the window's picture must not be blank, the preview's picture
# must hold the whole page (nothing drawn at its edges), and the unit's
# name must be in what the window showed.
#
# The run works on a sample unit written afresh by mksample into its work
# folder, with the repository's data folder beside it, so that nothing an
# earlier run or another test wrote into the build's sample shows. The
# pictures are those of the README (docs/main-window.png, docs/
# book-preview.png); with DX_PICTURES_DIR set they are copied there:
#   DX_PICTURES_DIR=$PWD/../docs ctest -R WindowEndToEnd      (in build*/)
#
#   check_window_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 work=$5 unit=$6
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/log.txt" ] && tail -n 20 "$work/log.txt"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
# A data root of its own: the sample written afresh, the volume tables, the
# unit registered in its catalogue.
root="$work/root"
"$mksample" --schema "$src/forest/storage/schema" --sources "$src/forest/storage/sample" --out "$root" \
  --template98 "$src/forest/storage/template98/tables.txt" --template97 "$src/forest/storage/template97/tables.txt" \
  >"$work/mksample.txt" 2>&1 || fail "mksample: $(cat "$work/mksample.txt")"
cp -r "$src/data/." "$root/" || fail "cannot copy $src/data"
"$mkcatalogue" --root "$root" "LHC/$unit/data" >"$work/mkcatalogue.txt" 2>&1 || fail "mkcatalogue: $(cat "$work/mkcatalogue.txt")"
export DENDRIX24_ROOT="$root"

text="Zkouška okna $$"
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Porost,skupina
spin SpinButPor dolu
vypis
snimek $work/okno.png
modal $work/nahled.png
klik ButZobr
pole POR_TEXT $text
karta Dotaz
snimek $work/dotaz.png
vypis
konec
STEPS
echo ano >"$work/answers.txt"

# Leaks of the system libraries below Qt (loaded once, kept until exit).
printf 'leak:libfontconfig.so\nleak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"

timeout 240 xvfb-run -a -s "-screen 0 1600x1000x24" "$dendrix" --root "$root" --drive "$work/steps.txt" \
  --answers "$work/answers.txt" --log "$work/log.txt" >"$work/out.txt" 2>&1
status=$?
[ $status = 0 ] || fail "dendrix ended with $status"

plan="$root/LHC/$unit/data/$unit.s3db"
odd=$(sqlite3 "$plan" "select min(ODD) from Oddeleni") || fail "sqlite3 cannot read $plan"
stored=$(sqlite3 "$plan" "select POR_TEXT from porost where ODD=$odd and DIL=(select min(DIL) from porost where ODD=$odd) order by POR limit 1 offset 1")
[ "$stored" = "$text" ] || fail "the second stand's text is \"$stored\", not \"$text\""

name=$(sqlite3 "$plan" "select LHC_NAZ from lhc")
grep -q "$name" "$work/log.txt" || fail "the unit's name $name is not in the window's texts"

[ -s "$work/okno.png" ] || fail "no screenshot"
[ -s "$work/nahled.png" ] || fail "no picture of the book's preview"
[ -s "$work/dotaz.png" ] || fail "no picture of the query tab"
# The number of colours of a picture; with "edges", the colours of its
# outermost rows and columns (hexadecimal RGB).
colours() {
python3 - "$1" "${2:-}" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
w, h, depth, ctype, _, _, interlace = ihdr
assert depth == 8 and ctype in (2, 6) and interlace == 0
bpp = 3 if ctype == 2 else 4
raw, stride, prev, seen, i = zlib.decompress(idat), w * bpp, bytearray(w * bpp), set(), 0
edges = sys.argv[2] == 'edges'
for row in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride]); i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b, c = prev[x], prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    xs = range(0, stride, bpp) if not edges or row in (0, h - 1) else (0, stride - bpp)
    seen.update(bytes(line[x:x + 3]) for x in xs)
    prev = line
print(' '.join(sorted(c.hex() for c in seen)) if edges else len(seen))
PY
}
n=$(colours "$work/okno.png") || fail "cannot read the window's picture"
[ "$n" -ge 8 ] || fail "the window's picture is blank ($n colours)"
n=$(colours "$work/nahled.png") || fail "cannot read the preview's picture"
[ "$n" -ge 8 ] || fail "the preview's picture is blank ($n colours)"
edge=$(colours "$work/nahled.png" edges) || fail "cannot read the preview's picture"
# The page's white all round: no scroll bar, no frame, nothing cut off.
[ "$edge" = ffffff ] || fail "the preview's picture cuts the page: its edges hold $edge"
if [ -n "${DX_PICTURES_DIR:-}" ]; then
  cp "$work/okno.png" "$DX_PICTURES_DIR/main-window.png" && cp "$work/nahled.png" "$DX_PICTURES_DIR/book-preview.png" \
    || fail "cannot copy the pictures to $DX_PICTURES_DIR"
fi
echo "OK: the stand text saved, the pictures whole, $name shown"

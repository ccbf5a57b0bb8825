#!/bin/bash
# The desktop program from start to end on the sample unit, under a virtual
# X server: the unit is connected from the unit list, the header steps to
# the next stand, the stand's text is edited in its field, "Konec" saves it.
# Then the text must be in the unit's SQLite database (read by the sqlite3
# program), the screenshot taken on the way must not be blank, and the
# unit's name must be in what the window showed.
#
#   check_window_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/log.txt" ] && tail -n 20 "$work/log.txt"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
# The run saves into the unit: it works on a copy of the data root, whose
# catalogue is registered again so that it names the copy.
cp -r "$data" "$work/root" || fail "cannot copy $data"
root="$work/root"
"$mkcatalogue" --root "$root" "LHC/$unit/data" >"$work/mkcatalogue.txt" 2>&1 || fail "mkcatalogue: $(cat "$work/mkcatalogue.txt")"
export DENDRIX24_ROOT="$root"

text="Zkouška okna $$"
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Porost,skupina
spin SpinButPor dolu
vypis
pole POR_TEXT $text
snimek $work/okno.png
modal $work/nahled.png
klik ButZobr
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
colours=$(python3 - "$work/okno.png" <<'PY'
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
for _ in range(h):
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
    seen.update(bytes(line[x:x + 3]) for x in range(0, stride, bpp))
    prev = line
print(len(seen))
PY
) || fail "cannot read the screenshot"
[ "$colours" -ge 8 ] || fail "the screenshot is blank ($colours colours)"
echo "OK: the stand text saved, the screenshot has $colours colours, $name shown"

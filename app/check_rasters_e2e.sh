#!/bin/bash
# Rasters in the desktop program's map tab under a virtual X server,
# started as the README starts it on a copy of the data root the build
# writes, driven as a person would (app/dendrix_driver.h). A first run only
# reads where the map lies (two clicks at known pixels of its image). Then
# gdal_translate makes a folder of GeoTIFFs in that view (and a text that is
# no raster), and the second run picks "Rastry" on the tool bar, right-
# clicks the map for the raster dialog's page of all rasters, types that
# folder into it and loads it, clicks one raster, whose page the dialog
# shows (pictured), clicks "Posun", clicks two identical points and once
# more, and exports the view from the button's drop-down as a GeoTIFF and
# as a PNG.
#
# gdalinfo must then read the shifted copy shcit_a.cit beside the raster
# moved by exactly the vector between the two points the driver logs (the
# raster's own file as it was), and both exports at the map image's size
# with a world file or GeoTIFF tags that put their centre on the map's
# centre at the map's pixel size, showing the shifted raster's pixels where
# it now lies. The window is pictured on the way.
#
#   check_rasters_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT GDAL_TRANSLATE GDALINFO
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5 gdal_translate=$6 gdalinfo=$7
source "$(dirname "$0")/e2e_common.sh"
# gdallocationinfo (beside gdalinfo) reads the exports' pixels at the end:
# without it the run would prove less than it says, so it is skipped.
locate="$(dirname "$gdalinfo")/gdallocationinfo"
[ -x "$gdal_translate" ] && [ -x "$gdalinfo" ] && [ -x "$locate" ] \
  || { echo "SKIP: GDAL's programs (gdal_translate, gdalinfo, gdallocationinfo) are not installed"; exit 77; }

e2e_copy_root
# Rasters are switched on as the README tells a user: the line
# RASTER=True in the section [Options] of the data root's Kavra01.ini,
# whose other settings stay.
sed -i '/^\[Options\]/a RASTER=True' "$root/Kavra01.ini"
grep -q '^RASTER=True' "$root/Kavra01.ini" || fail "RASTER is not switched on in Kavra01.ini"

# Where the map lies: its centre and a point 100 pixels right and down.
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
misto 0 0
misto 100 100
konec
STEPS
echo ne >"$work/answers.txt"
e2e_run
mv "$work/log.txt" "$work/log1.txt"
at() { awk -v k="misto $1 $2:" 'index($0, k) == 1 {print $4, $5; exit}' "$3"; }
read -r x0 y0 <<<"$(at 0 0 "$work/log1.txt")"
read -r x1 y1 <<<"$(at 100 100 "$work/log1.txt")"
[ -n "${x0:-}" ] && [ -n "${x1:-}" ] || fail "the first run did not log the map's place"
px=$(python3 -c "print(($x1 - $x0) / 100)")

# Two GeoTIFFs a screen pixel a pixel: "a" from 250 pixels left and 150 up
# of the centre, 200 x 100; "b" from 50 right, 150 x 100; and a text.
mkdir -p "$work/rastry"
raster() {
  python3 - "$@" <<'PY'
import sys
w, h = int(sys.argv[2]), int(sys.argv[3])
pixels = bytearray()
for y in range(h):
    for x in range(w):
        pixels += bytes(((x * 7) % 256, (y * 5) % 256, 200 if (x // 20 + y // 20) % 2 else 40))
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h) + pixels)
PY
}
make_tif() {  # name, width, height, left pixel, top pixel
  raster "$work/rastry/$1.ppm" "$2" "$3"
  read -r ulx uly lrx lry <<<"$(python3 -c "
x0, y0, px = $x0, $y0, $px
print(x0 + $4 * px, y0 - $5 * px, x0 + ($4 + $2) * px, y0 - ($5 + $3) * px)")"
  "$gdal_translate" -q -a_ullr "$ulx" "$uly" "$lrx" "$lry" "$work/rastry/$1.ppm" "$work/rastry/$1.tif" \
    || fail "gdal_translate $1"
  rm -f "$work/rastry/$1.ppm"
}
make_tif a 200 100 -250 -150
make_tif b 150 100 50 -150
echo "no raster" >"$work/rastry/notes.txt"
gt() { "$gdalinfo" -json "$1" | python3 -c 'import json, sys; print(*json.load(sys.stdin)["geoTransform"])'; }
size() { "$gdalinfo" -json "$1" | python3 -c 'import json, sys; print(*json.load(sys.stdin)["size"])'; }
before_a=$(gt "$work/rastry/a.tif")

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
klik b_Rastry
dialog text ed_Directory $work/rastry
dialog klik b_LoadDirectory
misto 300 200 prave
snimek $work/nacteno.png
dialog snimek $work/rastr.png
dialog klik b_Shift
misto -150 -100
misto -200 -120
misto -160 -90
snimek $work/posun.png
misto 250 -200
snimek $work/posunuto.png
nabidka b_Rastry ExportGeoTIFF
nabidka b_Rastry ExportPNG
vypis
konec
STEPS
cat >"$work/answers.txt" <<ANSWERS
vstup $work/vyrez.tif
vstup $work/vyrez.png
ne
ne
ne
ANSWERS
e2e_run

grep -q "nástroj zatím není k dispozici" "$work/log.txt" && fail "the raster tool is not available"
grep -q "^Err BMP" "$work/log.txt" && fail "an export failed"
read -r p1x p1y <<<"$(at -200 -120 "$work/log.txt")"
read -r p2x p2y <<<"$(at -160 -90 "$work/log.txt")"
[ -n "${p1x:-}" ] && [ -n "${p2x:-}" ] || fail "the log does not hold the two points"

shifted="$work/rastry/shcit_a.cit"
[ -f "$shifted" ] || fail "no shifted raster shcit_a.cit: $(ls "$work/rastry")"
[ "$(gt "$work/rastry/a.tif")" = "$before_a" ] || fail "the raster's own file changed"
check=$(python3 - "$before_a" "$(gt "$shifted")" "$p1x" "$p1y" "$p2x" "$p2y" "$(size "$shifted")" <<'PY'
import sys
a = [float(v) for v in sys.argv[1].split()]
s = [float(v) for v in sys.argv[2].split()]
x1, y1, x2, y2 = map(float, sys.argv[3:7])
if sys.argv[7] != "200 100":
    sys.exit("the copy is %s pixels" % sys.argv[7])
want = [a[0] + x2 - x1, a[1], 0, a[3] + y2 - y1, 0, a[5]]
if any(abs(u - v) > 1e-6 for u, v in zip(s, want)):
    sys.exit("the copy lies at %s, it should at %s" % (s, want))
print("moved by %.3f %.3f" % (x2 - x1, y2 - y1))
PY
) || fail "$check"

for f in vyrez.tif vyrez.png; do [ -f "$work/$f" ] || fail "no export $f"; done
[ -f "$work/vyrez.tfw" ] && [ -f "$work/vyrez.pgw" ] || fail "an export has no world file: $(ls "$work")"
views=$(python3 - "$(size "$work/vyrez.tif")" "$(gt "$work/vyrez.tif")" "$(size "$work/vyrez.png")" \
  "$(gt "$work/vyrez.png")" "$x0" "$y0" "$px" <<'PY'
import sys
size_t, gt_t, size_p, gt_p = sys.argv[1:5]
x0, y0, px = map(float, sys.argv[5:8])
if size_t != size_p:
    sys.exit("the GeoTIFF is %s pixels, the PNG %s" % (size_t, size_p))
w, h = map(int, size_t.split())
for name, gt in (("GeoTIFF", gt_t), ("PNG", gt_p)):
    g = [float(v) for v in gt.split()]
    if abs(g[1] - px) > px * 0.01 or abs(g[5] + px) > px * 0.01:
        sys.exit("the %s has pixels of %s x %s, the map %s" % (name, g[1], -g[5], px))
    cx, cy = g[0] + w / 2 * g[1], g[3] + h / 2 * g[5]
    if abs(cx - x0) > 2 * px or abs(cy - y0) > 2 * px:
        sys.exit("the %s's centre is %.2f %.2f, the map's %.2f %.2f" % (name, cx, cy, x0, y0))
print("%d x %d" % (w, h))
PY
) || fail "$views"

# The exports show the shifted raster where it now lies: the colour of one
# of its pixels (each a colour of its own along the row) read at its centre
# from the copy and from both exports.
read -r cx cy <<<"$(python3 -c "
g = [float(v) for v in '$(gt "$shifted")'.split()]
print(g[0] + 30.5 * g[1], g[3] + 30.5 * g[5])")"
want=$("$locate" -valonly -geoloc -b 1 -b 2 -b 3 "$shifted" "$cx" "$cy" | tr '\n' ' ')
for f in vyrez.tif vyrez.png; do
  got=$("$locate" -valonly -geoloc -b 1 -b 2 -b 3 "$work/$f" "$cx" "$cy" | tr '\n' ' ')
  [ -n "${want// /}" ] && [ "$got" = "$want" ] || fail "$f has the colour $got at $cx $cy, the shifted raster $want"
done

for p in nacteno rastr posun posunuto; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
echo "OK: the raster $check into shcit_a.cit, the view exported as GeoTIFF and PNG of $views, pictures in $work"

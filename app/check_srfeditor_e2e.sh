#!/bin/bash
# The area editor of the harvest layer in the engine's map window under a
# virtual X server, on a copy of the data root the build writes: the
# sample map shown, two harvest areas drawn by a click each into a stand
# group and filed through the harvest dialog's window (srfeditor_e2e.cpp).
# Each filed area must be its stand group's polygon as the map's generator
# wrote it (polygons.csv beside the map's script), compared by shapely:
# the same area and no difference between them, a comparison that fails
# for the polygon moved by a metre. The values typed must be the areas'.
# The screen with the dialog open and at the end is kept as pictures
# (copied to DX_PICTURES_DIR when that is set).
#   check_srfeditor_e2e.sh PROGRAM DATA_ROOT MODEL_OIL WINDOW_OIL WORK_DIR
set -u
program=$1 data=$2 model=$3 window=$4 work=$5
. "$(dirname "$0")/e2e_engine.sh"
# Debian's python3 has shapely; another one first on the path may not.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c "import shapely" 2>/dev/null || { echo "SKIP: $py has no shapely"; exit 77; }
polygons="$(dirname "$model")/polygons.csv"
[ -s "$polygons" ] || { echo "FAIL: no $polygons"; exit 1; }
engine_work "$model" "$window"
cp -r "$data" "$work/root" || { echo "FAIL: cannot copy $data"; exit 1; }
engine_run "$work/root"
"$py" - "$polygons" "$work/areas.txt" <<'PY' || exit 1
import csv, sys
from shapely import wkt
from shapely.affinity import translate
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    groups = [wkt.loads(r["wkt"]) for r in csv.DictReader(f, delimiter=";")]
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[2]) if l.strip()]
if len(rows) != 2:
    sys.exit("FAIL: %d harvest areas, not 2" % len(rows))
typed = [("3", "2", "1001"), ("5", "1", "1003")]
def same(a, b):
    return abs(a.area - b.area) <= 1e-6 * b.area and a.symmetric_difference(b).area <= 1e-6 * b.area
for (index, zpusob, nalehavost, znacka, text), want in zip(rows, typed):
    area, group = wkt.loads(text), groups[int(index)]
    if not area.is_valid:
        sys.exit("FAIL: the harvest area in stand group %s is no valid polygon" % index)
    if not same(area, group):
        sys.exit("FAIL: the harvest area in stand group %s (%.2f m2) is not the stand group (%.2f m2), "
                 "they differ by %.2f m2" % (index, area.area, group.area, area.symmetric_difference(group).area))
    if same(area, translate(group, 1.0, 0.0)):
        sys.exit("FAIL: the comparison does not see a shift of a metre")
    if (zpusob, nalehavost, znacka) != want:
        sys.exit("FAIL: the harvest area in stand group %s has %s, typed were %s" % (index, (zpusob, nalehavost, znacka), want))
    print("stand group %s: %.2f m2 as generated" % (index, group.area))
PY
engine_pictures dialog after
echo "OK: two harvest areas drawn by clicks and filed through the dialog, each its stand group's polygon; pictures in $work"

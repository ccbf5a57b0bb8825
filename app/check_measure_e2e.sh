#!/bin/bash
# Measuring in the desktop program's map tab under a virtual X server,
# started as the README starts it on a copy of the data root the build
# writes, driven as a person would (app/dendrix_driver.h): the sample unit
# connected from the unit list, the map tab entered, "Měření délek" picked
# and three points clicked on the map, then "Měření ploch" and a polygon of
# five points. The status line must show the length of the clicked line and
# the area of the clicked polygon as shapely (Debian's python3) computes
# them from the same points, which the driver logs in the map's
# coordinates; a right click must start the measurement again, and leaving the
# program asks to save nothing: a measurement changes no data. The window is pictured
# with each measurement shown.
#
#   check_measure_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT PYTHON3
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5 python=$6
source "$(dirname "$0")/e2e_common.sh"
"$python" -c 'import shapely' 2>/dev/null || { echo "SKIP: $python has no shapely"; exit 77; }

e2e_copy_root

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
klik ToolButton14
misto -150 -80
misto -20 -110
misto 95 35
hodnota l_Comment
snimek $work/delka.png
misto 40 40 prave
hodnota l_Comment
klik ToolButton15
misto -120 -60
misto 70 -75
misto 110 60
misto -30 95
misto -140 30
hodnota l_Comment
snimek $work/plocha.png
konec
STEPS
echo ne >"$work/answers.txt"

e2e_run

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
grep -q "^mapa: " "$work/log.txt" || fail "the map was not on"
grep -q "nástroj zatím není k dispozici" "$work/log.txt" && fail "a measuring tool is not available"

# The points of each measurement as the driver logged them, and what the
# status line said after them.
points() { awk -v s="krok: $1" -v e="krok: $2" '$0 == s {f=1; next} $0 == e {f=0} f && /^misto / {sub(/^misto [-0-9]+ [-0-9]+: /, ""); print}' "$work/log.txt"; }
said() { awk -v s="krok: $1" 'f && /^hodnota l_Comment: / {sub(/^hodnota l_Comment: /, ""); print; exit} $0 == s {f=1}' "$work/log.txt"; }
line=$(points "klik ToolButton14" "hodnota l_Comment")
polygon=$(points "klik ToolButton15" "hodnota l_Comment")
[ "$(wc -l <<<"$line")" = 3 ] || fail "the log does not hold the three points of the line: $line"
[ "$(wc -l <<<"$polygon")" = 5 ] || fail "the log does not hold the five points of the polygon: $polygon"
length_text=$(said "misto 95 35")
area_text=$(said "misto -140 30")
restart_text=$(said "misto 40 40 prave")

check=$("$python" - "$length_text" "$area_text" "$restart_text" <<PY
import sys
from shapely.geometry import LineString, Polygon
line = [tuple(map(float, p.split())) for p in """$line""".splitlines()]
ring = [tuple(map(float, p.split())) for p in """$polygon""".splitlines()]
length_text, area_text, restart_text = sys.argv[1:4]
def number(text, prefix, unit):
    if not text.startswith(prefix) or not text.endswith(unit):
        sys.exit("the status line says %r" % text)
    return float(text[len(prefix):-len(unit)].replace(",", "."))
length = LineString(line).length
area = Polygon(ring).area / 10000
shown_length = number(length_text, "Délka: ", " m")
shown_area = number(area_text, "Plocha: ", " ha")
if abs(shown_length - round(length, 2)) > 0.0051:
    sys.exit("length shown %s, shapely %.4f" % (shown_length, length))
if abs(shown_area - round(area, 4)) > 0.000051:
    sys.exit("area shown %s ha, shapely %.6f ha" % (shown_area, area))
if number(restart_text, "Délka: ", " m") != 0:
    sys.exit("after the right click the status line says %r" % restart_text)
print("%.2f m %.4f ha" % (length, area))
PY
) || fail "the measurements disagree with shapely: $check"

X
for p in delka plocha; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
echo "OK: the map tab measured $check as shapely does, pictures in $work"

#!/bin/bash
# The thematic maps of the sample project in the desktop program's map tab,
# under a virtual X server, started as the README starts it (DENDRIX24_ROOT=
# ROOT dendrix --root ROOT) on a copy of the data root the build writes,
# with nothing set up that a user is not told to: the sample unit connected
# from the unit list, the map tab entered, the whole unit shown at 1 : 50000
# ("Měřítko" 50000, "Přezobraz"), and every map that "Typ mapy" offers
# chosen in turn and pictured.
#
# Then "Typ mapy" must offer every map of the project's description
# (gis/projects/samplemaps.txt) and show the plain map first, and in
# the picture of each thematic map the stand groups must lie in the colour
# of their class: each stand group's attribute (its forest type group, the
# management set and the age of its main storey, its stand's owner) as the
# unit's SQLite database gives it (read by the sqlite3 program), its colour
# from the description's legend, looked up at the stand group's point in
# the picture. A map that colours nothing, or in the colours of another
# attribute or of shifted classes, fails.
#
#   check_thematicmaps_e2e.sh DENDRIX DATA_ROOT MAPS.txt WORK_DIR UNIT
set -u
dendrix=$1 data=$2 legend=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"

rm -rf "$work" && mkdir -p "$work"
root="$work/root"
[ -d "$data/LHC/$unit" ] || fail "no sample unit $unit in $data (build sample_catalogue)"
[ -f "$data/STORE/Maps.kvr" ] || fail "no thematic maps in $data/STORE (build sample_project)"
cp -r "$data" "$root" || fail "cannot copy $data"
rm -f "$root/dvx.ini"
export DENDRIX24_ROOT="$root"

# The legend: "map|attribute|value|rrggbb", and the maps in their order.
awk -F';' '/^\[/ {map = substr($0, 2, length($0) - 2); attr = ""; print "mapa|" map; next}
  /^atribut=/ {attr = substr($0, 9); next}
  /^#/ || NF < 3 {next}
  attr != "" {print "trida|" map "|" attr "|" $1 "|" tolower($2)}' "$legend" >"$work/legend.txt"
maps=$(grep '^mapa|' "$work/legend.txt" | cut -d'|' -f2)
[ "$(wc -l <<<"$maps")" -ge 2 ] || fail "the description $legend holds no thematic map"

# Each stand group's attributes: slt, hs and vt of its main storey (the one
# of the largest area), maj of its stand; and its area in hectares.
plan="$root/LHC/$unit/data/$unit.s3db"
key="e.ODD=p.ODD and trim(e.DIL)=trim(p.DIL) and trim(e.POR)=trim(p.POR)"
sqlite3 -separator '|' "$plan" "select p.ODD, trim(p.DIL), trim(p.POR), trim(p.PSK), trim(p.SLT),
    (select trim(HS) from etaz e where $key and trim(e.PSK)=trim(p.PSK) order by ETAZ_PP desc, ETAZ limit 1),
    (select VEK from etaz e where $key and trim(e.PSK)=trim(p.PSK) order by ETAZ_PP desc, ETAZ limit 1),
    (select trim(MAJ_KOD) from porost e where $key), p.PSK_P
  from ps p order by p.ODD, p.DIL, p.POR, p.PSK" \
  | awk -F'|' '{vt = ($7 > 0) ? int(($7 + 19) / 20) : 0; print $1 "|" $2 "|" $3 "|" $4 "|slt=" $5 "|hs=" $6 "|vt=" vt "|maj=" $8 "|ha=" $9}' \
  >"$work/groups.txt" || fail "sqlite3 cannot read $plan"
[ "$(wc -l <"$work/groups.txt")" -ge 100 ] || fail "the unit has too few stand groups: $(wc -l <"$work/groups.txt")"

{
  echo "lhc $unit"
  echo "karta Mapa"
  echo "hodnota cbMaps"
  echo "volba cbScale 50000"
  echo "klik btPrezobraz"
  echo "vypis"
  awk -F'|' '{print "bod " $1 " " $2 " " $3 " " $4}' "$work/groups.txt"
  n=0
  while IFS= read -r m; do
    n=$((n + 1))
    echo "volba cbMaps $m"
    echo "vypis"
    echo "snimek $work/mapa$n.png"
  done <<<"$maps"
  echo "konec"
} >"$work/steps.txt"
echo ne >"$work/answers.txt"

e2e_run

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
grep "^mapa nezobrazena: " "$work/log.txt" && fail "the map tab showed no map"
grep "^mapa: " "$work/log.txt" | grep -v " chyba 0$" && fail "the map reported an error"
first=$(head -1 <<<"$maps")
grep -qx "hodnota cbMaps: $first" "$work/log.txt" || fail "\"Typ mapy\" does not show the map $first first: $(grep '^hodnota cbMaps' "$work/log.txt")"
read -r _ _ mx my mw mh < <(grep "^obraz mapy: " "$work/log.txt" | tail -1)
[ -n "${mh:-}" ] || fail "the log does not say where the map's image lies"

# Where each stand group's point lies in the pictures.
grep "^bod " "$work/log.txt" | sed 's/^bod \([^:]*\): \(.*\)$/\1|\2/' | tr ' ' '|' >"$work/points.txt"
[ "$(wc -l <"$work/points.txt")" = "$(wc -l <"$work/groups.txt")" ] || fail "not every stand group has its point"

# Each thematic map's picture read once: at each stand group's point (3 x 3
# pixels) the colour of its class. A stand group under a hectare is a few
# pixels across at this scale, its mark and the white seams around it
# cover it, so only the larger ones are looked at.
n=0
while IFS= read -r m; do
  n=$((n + 1))
  picture="$work/mapa$n.png"
  [ -s "$picture" ] || fail "no picture of the map $m"
  attr=$(awk -F'|' -v m="$m" '$1 == "trida" && $2 == m {print $3; exit}' "$work/legend.txt")
  if [ "$n" = 1 ]; then
    [ -z "$attr" ] || fail "the first map $m is not the plain map"
    continue
  fi
  [ -n "$attr" ] || fail "the map $m colours by nothing"
  result=$(python3 - "$e2e_dir" "$picture" "$m" "$attr" "$work/legend.txt" "$work/groups.txt" "$work/points.txt" \
    "$mx" "$my" "$mw" "$mh" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import pngcheck
picture, name, attr, legend, groups, points = sys.argv[2:8]
mx, my, mw, mh = (int(v) for v in sys.argv[8:12])
colours = {}
for line in open(legend, encoding="utf-8"):
    f = line.rstrip("\n").split("|")
    if f[0] == "trida" and f[1] == name:
        colours[f[3]] = f[4]
values, area = {}, {}
for line in open(groups, encoding="utf-8"):
    f = line.rstrip("\n").split("|")
    fields = dict(x.split("=", 1) for x in f[4:])
    values[tuple(f[:4])] = fields[attr]
    area[tuple(f[:4])] = fields["ha"]
w, h, rows = pngcheck.read(picture)
checked, right, wrong = 0, 0, []
for line in open(points, encoding="utf-8"):
    f = line.rstrip("\n").split("|")
    key, x, y = tuple(f[:4]), int(f[4]), int(f[5])
    colour = colours.get(values[key])
    # A stand group whose point lies outside the map's image is not shown.
    if colour is None or not (mx < x < mx + mw - 1 and my < y < my + mh - 1):
        continue
    if float(area[key]) < 1.0:
        continue
    checked += 1
    around = [rows[j][i].hex() for j in range(y - 1, y + 2) for i in range(x - 1, x + 2) if 0 <= i < w and 0 <= j < h]
    if around.count(colour) * 2 >= len(around):
        right += 1
    else:
        wrong.append("%s%s%s/%s(%s: %s)" % (key + (values[key], rows[y][x].hex())))
print(checked, right, " ".join(wrong[:12]))
PY
) || fail "cannot check the picture of the map $m"
  read -r checked right wrong <<<"$result"
  [ "$checked" -ge 100 ] || fail "the map $m: only $checked stand groups of a listed class"
  # A stand group smaller than its mark may show the mark instead.
  awk -v r="$right" -v c="$checked" 'BEGIN {exit !(r >= 0.9 * c)}' \
    || fail "the map $m: $right of $checked stand groups in their class's colour; not: $wrong"
  echo "map $m: $right of $checked stand groups in the colour of their $attr"
done <<<"$maps"

echo "OK: \"Typ mapy\" offered $(wc -l <<<"$maps") maps, each thematic map coloured its stand groups by their class, pictures in $work"

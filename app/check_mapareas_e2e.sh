#!/bin/bash
# The area editors of the map tab's "Editace ploch" drop-down in the
# desktop program under a virtual X server, started as the README starts
# it on a copy of the data root the build writes, driven as a person would
# (app/dendrix_driver.h), on the sample unit:
#   - "Porostní skupiny", a click into the stand group 1 A 1 7: the unit
#     dialog opens for that stand group of the forest-unit model with its
#     codes, pictured, and is left by "Storno";
#   - "Části parcel", a click into the same stand group: the parcel dialog
#     opens for a new part over the area the map's lines enclose there,
#     pictured, and is left by "Storno";
#   - "Plochy těžeb", a click into each of the two largest stand groups
#     in view (by their areas in the unit's database, sqlite3): the
#     harvest dialog takes the method, the urgency and the hatch and files
#     the area; the harvest layer must then hold both areas, each its stand
#     group's polygon as the map's generator wrote it (POLYGONS, the CSV
#     the sample project is made from), the first one unchanged by the
#     second, compared by shapely.
# Leaving the program saves nothing. The pictures are kept in the work
# folder (and copied to DX_PICTURES_DIR when that is set).
#
#   check_mapareas_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT PYTHON3 POLYGONS
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5 python=$6 polygons=$7
source "$(dirname "$0")/e2e_common.sh"
"$python" -c 'import shapely' 2>/dev/null || { echo "SKIP: $python has no shapely"; exit 77; }
command -v sqlite3 >/dev/null || { echo "SKIP: sqlite3 is not installed"; exit 77; }
[ -s "$polygons" ] || { echo "FAIL: no $polygons"; exit 1; }

e2e_copy_root
db="$root/LHC/$unit/data/$unit.s3db"
[ -s "$db" ] || fail "no database $db"

# The stand groups of the unit with their areas in the plan, largest first.
sqlite3 -separator '|' "$db" "select trim(o.ODD), trim(d.DIL), trim(p.POR), trim(s.PSK), s.PSK_P
  from ps s join porost p on s.VAZBA = p.ID join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID
  order by s.PSK_P desc" >"$work/groups.txt" || fail "cannot read the stand groups of $db"
[ -s "$work/groups.txt" ] || fail "the unit has no stand groups"

# First run: the two dialogs, and where the stand groups lie in the view.
{
  echo "lhc $unit"
  echo "karta Mapa"
  echo "vypis"
  head -40 "$work/groups.txt" | awk -F'|' '{print "bod " $1 " " $2 " " $3 " " $4}'
  cat <<STEPS
nabidka b_AreaEdit UnitAreaAction
dialog snimek $work/jprl.png
dialog hodnota ed_Oddeleni
dialog hodnota ed_Dilec
dialog hodnota ed_Porost
dialog hodnota ed_Skupina
dialog klik b_Storno
mapa 1 A 1 7
nabidka b_AreaEdit ParcelAreaAction
dialog snimek $work/parcela.png
dialog hodnota ed_KU
dialog klik b_Storno
mapa 1 A 1 7
snimek $work/mapa.png
konec
STEPS
} >"$work/steps.txt"
: >"$work/answers.txt"
e2e_run
mv "$work/log.txt" "$work/log1.txt"
log=$work/log1.txt

grep -q "^karta: Mapa" "$log" || fail "the map tab was not open"
grep -q "nástroj zatím není k dispozici" "$log" && fail "an area editor is not available"
grep -q "^okno: Porostní skupina" "$log" || fail "the unit dialog did not open for the stand group: $(grep '^okno' "$log")"
for pair in "ed_Oddeleni 1" "ed_Dilec A" "ed_Porost 1" "ed_Skupina 7"; do
  set -- $pair
  got=$(sed -n "s/^hodnota v okně $1: //p" "$log" | head -1)
  [ "$(echo "$got" | tr -d ' ')" = "$2" ] || fail "the unit dialog shows $1 '$got', not $2"
done
grep -q "^okno: Nová část parcely" "$log" || fail "the parcel dialog did not open for a new part: $(grep '^okno' "$log")"
for p in jprl parcela mapa; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done

# The two largest stand groups in view (their point well inside the image).
read -r _ _ mx my mw mh < <(grep "^obraz mapy: " "$log" | tail -1)
[ -n "${mh:-}" ] || fail "the log does not say where the map's image lies"
mapfile -t picked < <(grep "^bod " "$log" | grep -v "není" | sed 's/^bod \([^:]*\): \(.*\)$/\1 \2/' \
  | awk -v mx="$mx" -v my="$my" -v mw="$mw" -v mh="$mh" \
    '$5 > mx + 40 && $5 < mx + mw - 40 && $6 > my + 40 && $6 < my + mh - 40 {print $1 " " $2 " " $3 " " $4}' | head -2)
[ "${#picked[@]}" = 2 ] || fail "no two stand groups in view to draw in"

# Second run: a harvest area in each.
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
nabidka b_AreaEdit HarvestAreaAction
dialog text ed_Zpusob 3
dialog text ed_Nalehavost 2
dialog text ed_Srafa 1001
dialog snimek $work/tezba.png
dialog klik b_OK
mapa ${picked[0]}
vrstva ARE_TEZ
dialog text ed_Zpusob 5
dialog text ed_Nalehavost 1
dialog text ed_Srafa 1003
dialog klik b_OK
mapa ${picked[1]}
vrstva ARE_TEZ
snimek $work/tezby.png
konec
STEPS
printf 'ne\nne\n' >"$work/answers.txt"
e2e_run
log=$work/log.txt
grep -q "^okno: Nová plocha" "$log" || fail "the harvest dialog did not open for a new area: $(grep '^okno' "$log")"
[ -s "$work/tezba.png" ] || fail "no picture tezba.png"
[ -s "$work/tezby.png" ] || fail "no picture tezby.png"

# The layer after the first area and after the second one.
after1=$(awk '/^krok: vrstva ARE_TEZ/ {n++} n == 1 && /^vrstva ARE_TEZ: / {sub(/^vrstva ARE_TEZ: /, ""); print}' "$log")
after2=$(awk '/^krok: vrstva ARE_TEZ/ {n++} n == 2 && /^vrstva ARE_TEZ: / {sub(/^vrstva ARE_TEZ: /, ""); print}' "$log")
check=$("$python" - "$polygons" "${picked[0]}" "${picked[1]}" <<PY
import csv, sys
from shapely import wkt
from shapely.affinity import translate
from shapely.geometry import Polygon
def rings(text):
    return [Polygon([tuple(map(float, v.split())) for v in l.split(", ")]) for l in text.splitlines() if l.strip()]
def stop(text):
    print(text)
    sys.exit(1)
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    drawn = {" ".join(r[k].strip() for k in ("odd", "dil", "por", "psk")): wkt.loads(r["wkt"])
             for r in csv.DictReader(f, delimiter=";")}
first, second = rings("""$after1"""), rings("""$after2""")
if len(first) != 1:
    stop("after the first click the layer holds %d areas" % len(first))
if len(second) != 2:
    stop("after the second click the layer holds %d areas, not 2" % len(second))
def same(a, b):
    return abs(a.area - b.area) <= 1e-6 * b.area and a.symmetric_difference(b).area <= 1e-6 * b.area
for k, (got, group) in enumerate(zip(second, sys.argv[2:4])):
    want = drawn.get(group)
    if want is None:
        stop("the generator wrote no stand group %s" % group)
    if not got.is_valid:
        stop("harvest area %d is no valid polygon" % (k + 1))
    if not same(got, want):
        stop("harvest area %d (%.1f m2) is not the stand group %s (%.1f m2), they differ by %.1f m2"
             % (k + 1, got.area, group, want.area, got.symmetric_difference(want).area))
    if same(got, translate(want, 1.0, 0.0)):
        stop("the comparison does not see a shift of a metre")
if not same(first[0], second[0]):
    stop("the second area changed the first one")
print("%.1f m2 and %.1f m2" % (second[0].area, second[1].area))
PY
) || fail "the harvest layer is not as drawn: $check"

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  mkdir -p "$DX_PICTURES_DIR" && cp "$work"/{jprl,parcela,mapa,tezba,tezby}.png "$DX_PICTURES_DIR/"
fi
echo "OK: the unit and parcel dialogs opened from the map's area editors; two harvest areas of $check filed as their stand groups; pictures in $work"

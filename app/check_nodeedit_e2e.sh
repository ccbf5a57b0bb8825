#!/bin/bash
# A vertex of a stand group's boundary moved in the desktop program's map
# tab under a virtual X server, started as the README starts it on a copy
# of the data root the build writes, driven as a person would
# (app/dendrix_driver.h), on the sample unit. The stand group 1 A 1 7 and a
# neighbour of it share a boundary line of the layer "Linie"; the middle
# vertex of that line is the one to move, 15 metres towards the
# neighbour (both worked out by shapely from the CSV the sample project is
# made from). In the program:
#   - the unit dialog ("Editace ploch", "Porostní skupiny", a click into
#     the stand group) shows each stand group's area ("Plocha:");
#   - the engine's script window (F11) takes up the node editor over the
#     layer "Linie" in the map's link tool, as the engine makes its map
#     tools from scripts; the vertex is clicked and clicked again at its new
#     place; the unit dialog shows both areas again;
#   - leaving, the program asks whether to save the changed map: yes.
# The program is started again on the same root and the unit dialog asked
# once more. Then:
#   - the line of "Linie" holds the vertex where it was put, after the move
#     and after the restart, and no line holds it where it was;
#   - each area shown is shapely's area of the stand group's polygon with
#     that vertex where the program shows it, before, after the move and
#     after the restart; the stand group grew by what its neighbour lost.
# The window is pictured before and after the move and after the restart
# (copied to DX_PICTURES_DIR when that is set).
#
#   check_nodeedit_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT PYTHON3 LAYERS_DIR
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5 python=$6 layers=$7
source "$(dirname "$0")/e2e_common.sh"
"$python" -c 'import shapely' 2>/dev/null || { echo "SKIP: $python has no shapely"; exit 77; }
polygons=$layers/porosty.csv lines=$layers/linie.csv
[ -s "$polygons" ] && [ -s "$lines" ] || { echo "FAIL: no $polygons or $lines"; exit 1; }

e2e_copy_root
group="1 A 1 7"

# The neighbour, the vertex and where it goes.
plan=$("$python" - "$polygons" "$lines" "$group" 2>&1 <<'PY'
import csv, math, sys
from shapely import wkt
from shapely.geometry import Polygon
def read(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter=";"))
drawn = {" ".join(r[k].strip() for k in ("odd", "dil", "por", "psk")): wkt.loads(r["wkt"]) for r in read(sys.argv[1])}
lines = [wkt.loads(r["wkt"]) for r in read(sys.argv[2])]
group = sys.argv[3]
a = drawn[group]
def moved(poly, old, new):
    ring = [new if math.dist(p, old) < 1e-3 else p for p in poly.exterior.coords]
    return Polygon(ring, [list(i.coords) for i in poly.interiors])
for line in sorted(lines, key=lambda l: -len(l.coords)):
    if len(line.coords) < 3 or not a.boundary.buffer(1e-3).contains(line):
        continue
    others = [k for k, p in drawn.items() if k != group and p.boundary.buffer(1e-3).contains(line)]
    if len(others) != 1:
        continue
    b = drawn[others[0]]
    i = len(line.coords) // 2
    (px, py), (vx, vy), (nx, ny) = line.coords[i - 1], line.coords[i], line.coords[i + 1]
    ux, uy = -(ny - py), nx - px
    norm = math.hypot(ux, uy)
    for side in (1, -1):
        tx, ty = vx + side * 15 * ux / norm, vy + side * 15 * uy / norm
        na, nb = moved(a, (vx, vy), (tx, ty)), moved(b, (vx, vy), (tx, ty))
        if na.is_valid and nb.is_valid and na.area > a.area:
            print(others[0], "%.6f %.6f %.6f %.6f" % (vx, vy, tx, ty))
            sys.exit(0)
sys.exit("no boundary line of %s with an inner vertex shared with one neighbour" % group)
PY
) || fail "cannot choose the vertex: $plan"
read -r b1 b2 b3 b4 vx vy tx ty <<<"$plan"
neighbour="$b1 $b2 $b3 $b4"

# The unit dialog's area of a stand group: the steps.
areas() {
  for g in "$group" "$neighbour"; do
    echo "nabidka b_AreaEdit UnitAreaAction"
    echo "dialog hodnota ed_Skupina"
    echo "dialog hodnota l_Area"
    echo "dialog klik b_Storno"
    echo "mapa $g"
  done
}
{
  echo "lhc $unit"
  echo "karta Mapa"
  echo "vypis"
  areas
  echo "snimek $work/pred.png"
  echo "klavesa F11"
  for line in "T:TElement" "L:TElement" "G:TElement" "E:TElement" \
    "T = WORLD.MainTool.FINDELEMENTBYNAME(TTools)" "L = T.FINDELEMENTBYNAME(TGraphicLinkTool)" \
    "G = L.LinkTools" "E = CREATE(NodeEditor, Uzly)" "E.LevelName = \"ObjectModel.DATA.LAYERS.Linie\"" \
    "E.PixelTolerance = \"4\"" "E.Device = L.Device" "G.ToolToAdd = E" "L.ActiveToolName = \"Uzly\""; do
    echo "okno CommandLineDlg pis $line"
  done
  echo "okno CommandLineDlg klik RunButton"
  echo "okno CommandLineDlg hodnota RMemo"
  echo "okno CommandLineDlg snimek $work/skript.png"
  echo "souradnice $vx $vy"
  echo "souradnice $tx $ty"
  echo "snimek $work/po.png"
  echo "vrstva Linie"
  areas
  echo "konec"
} >"$work/steps.txt"
# Leaving: the changed map is saved, the unit's records are not (nor the
# script the script window asks about, by the answers used up).
printf 'ano\nne\n' >"$work/answers.txt"
e2e_run
mv "$work/log.txt" "$work/log1.txt"
log=$work/log1.txt
grep -q "^karta: Mapa" "$log" || fail "the map tab was not open"
grep -q "^okno: Porostní skupina" "$log" || fail "the unit dialog did not open: $(grep '^okno' "$log")"
grep -q "^dotaz: Uživatelská data byla změněna, přejete si je uložit? -> ano" "$log" \
  || fail "leaving did not ask to save the changed map"

# The program started again on the same root: the areas once more, the layer.
{
  echo "lhc $unit"
  echo "karta Mapa"
  echo "vypis"
  echo "vrstva Linie"
  areas
  echo "snimek $work/znovu.png"
  echo "konec"
} >"$work/steps.txt"
: >"$work/answers.txt"
e2e_run
log2=$work/log.txt
grep -q "^karta: Mapa" "$log2" || fail "the map tab was not open after the restart"
grep -q "Uživatelská data byla změněna" "$log2" && fail "the restarted program says the map was changed"

shown() { grep "^hodnota v okně l_Area: " "$1" | sed 's/^hodnota v okně l_Area: //' | tr ',' '.' | tr '\n' ' '; }
placed=$(grep "^souradnice $tx $ty: " "$log" | sed 's/^[^:]*: //')
[ -n "$placed" ] || fail "the log does not say where the vertex was put"
sed -n 's/^vrstva Linie: //p' "$log" >"$work/linie_po.txt"
sed -n 's/^vrstva Linie: //p' "$log2" >"$work/linie_znovu.txt"
check=$("$python" - "$polygons" "$group" "$neighbour" "$vx $vy" "$placed" "$(shown "$log")" "$(shown "$log2")" \
  "$work/linie_po.txt" "$work/linie_znovu.txt" 2>&1 <<'PY'
import csv, math, sys
from shapely import wkt
from shapely.geometry import Polygon
polygons, group, neighbour, old, new, first, second, after, again = sys.argv[1:10]
with open(polygons, newline="", encoding="utf-8") as f:
    drawn = {" ".join(r[k].strip() for k in ("odd", "dil", "por", "psk")): wkt.loads(r["wkt"])
             for r in csv.DictReader(f, delimiter=";")}
old = tuple(map(float, old.split()))
new = tuple(map(float, new.split()))
def stop(text):
    print(text)
    sys.exit(1)
def moved(poly):
    ring = [new if math.dist(p, old) < 1e-3 else p for p in poly.exterior.coords]
    if ring == list(poly.exterior.coords):
        stop("the vertex is no vertex of the polygon")
    return Polygon(ring, [list(i.coords) for i in poly.interiors])
def vertices(text):
    return [tuple(map(float, v.split())) for l in text.splitlines() if l.strip() for v in l.split(", ")]
for name, path in (("after the move", after), ("after the restart", again)):
    with open(path, encoding="utf-8") as f:
        points = vertices(f.read())
    if not points:
        stop("the layer Linie is empty " + name)
    if not any(math.dist(p, new) < 0.01 for p in points):
        stop("no line of Linie holds the vertex at %.3f %.3f %s" % (new + (name,)))
    if any(math.dist(p, old) < 0.01 for p in points):
        stop("a line of Linie holds the vertex where it was %s" % name)
a, b = drawn[group], drawn[neighbour]
want = [a.area, b.area, moved(a).area, moved(b).area]
got = [float(v) for v in first.split()]
if len(got) != 4:
    stop("the unit dialog showed %d areas in the first run, not 4: %s" % (len(got), first))
back = [float(v) for v in second.split()]
if len(back) != 2:
    stop("the unit dialog showed %d areas after the restart, not 2: %s" % (len(back), second))
for what, g, w in zip(("before", "the neighbour before", "after", "the neighbour after",
                       "after the restart", "the neighbour after the restart"), got + back, want + want[2:]):
    if abs(g - w) > 0.01:
        stop("the area shown %s is %.4f m2, shapely gives %.4f m2" % (what, g, w))
grew, lost = got[2] - got[0], got[1] - got[3]
if grew < 1 or abs(grew - lost) > 0.01:
    stop("the stand group grew by %.4f m2, its neighbour lost %.4f m2" % (grew, lost))
print("%.4f m2 to %.4f m2, the neighbour %.4f m2 to %.4f m2" % (got[0], got[2], got[1], got[3]))
PY
) || fail "the areas are not as moved: $check"

for p in pred skript po znovu; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
if [ -n "${DX_PICTURES_DIR:-}" ]; then
  mkdir -p "$DX_PICTURES_DIR" && cp "$work"/{pred,skript,po,znovu}.png "$DX_PICTURES_DIR/"
fi
echo "OK: a vertex of the boundary of $group and $neighbour moved by the node editor: $check; saved and found again after a restart; pictures in $work"

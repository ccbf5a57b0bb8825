#!/bin/bash
# The desktop program's map tab under a virtual X server, started as the
# README starts it (DENDRIX24_ROOT=ROOT dendrix --root ROOT) on a copy of
# the data root the build writes, with nothing set up that a user is not
# told to: no dvx.ini, no engine settings, no folders copied or renamed.
# Driven as a person would (app/dendrix_driver.h): the owners switched on in
# the settings first, then the sample unit connected from the unit list and
# the map tab entered for the first time; the header steps to the next
# stand on the stand tab, the map tab is entered again and "Přezobraz" hands
# the new place to the map; then, with the stand-group picker of the tool
# bar, a stand group of the neighbouring stand is clicked on the map; then
# the wheel turns one notch in and one out over it, which the status line's
# scale follows there and back, and the pointer moves along a row of
# pixels, which the status line's coordinates follow; then the zoom choice "Majitele" shows the
# stands of the current stand's owner,
# which the engine's script Select_Majitel.oil draws in yellow; every
# stand group carries its mark.
# The window is pictured on the way.
#
# Then the log must show the map tab with no word that the map is missing,
# the unit found by the map without an error, no message of the program
# (no engine error, no missing script), another stand in the header after
# the step, the clicked stand group in the window's fields and in the map's
# place after the click, and in the map's owner selection exactly the
# stands that the unit's SQLite database (read by the sqlite3 program)
# gives to that owner; the pictures must hold the map on a white page (no
# black around the data), the stand groups' marks at 1 : 5000, the owner's
# stand group in yellow and another owner's not.
#
# With DX_PICTURES_DIR set the picture of the owner's stands is copied there
# as map-tab.png (the README's):
#   DX_PICTURES_DIR=$PWD/../docs ctest -R MapTabEndToEnd      (in build*/)
#
#   check_maptab_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"

# The copy of the build's data root, as the README says to work on one.
e2e_copy_root

# The owner of the stand 1A1 and its stands, as the unit's database has
# them; a stand group of another owner in the neighbouring stand.
plan="$root/LHC/$unit/data/$unit.s3db"
owner="MAJ_KOD=(select MAJ_KOD from porost where ODD=1 and DIL='A' and POR='1')
  and MAJ_DRUH=(select MAJ_DRUH from porost where ODD=1 and DIL='A' and POR='1')"
owned=$(sqlite3 "$plan" "select ODD||' '||DIL||' '||POR from porost where $owner order by 1" | sort) \
  || fail "sqlite3 cannot read $plan"
[ -n "$owned" ] || fail "no owner of the stand 1A1 in $plan"
other=$(sqlite3 "$plan" "select p.ODD||' '||p.DIL||' '||p.POR||' '||trim(s.PSK) from porost p
  join ps s on s.ODD=p.ODD and s.DIL=p.DIL and s.POR=p.POR where not ($owner) order by p.ODD, p.DIL, p.POR, s.PSK limit 1")
[ -n "$other" ] || fail "every stand of $plan has the owner of 1A1"

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Nastavení
klik CheckOsnovy
karta Mapa
vypis
snimek $work/mapa1.png
karta Porost,skupina
spin SpinButPor dolu
karta Mapa
klik btPrezobraz
vypis
snimek $work/mapa.png
klik ToolButton2
mapa 1 A 1 7
vypis
hodnota l_Scale
kolo nahoru 1 A 1 7
hodnota l_Scale
snimek $work/kolo.png
kolo dolu 1 A 1 7
hodnota l_Scale
mys 1 A 1 7 3 0
hodnota l_XValue
hodnota l_YValue
mys 1 A 1 7 15 0
hodnota l_XValue
hodnota l_YValue
volba cbVyrez Majitele
klik btPrezobraz
vypis
snimek $work/majitel.png
bod 1 A 1 7
bod $other
konec
STEPS
echo ne >"$work/answers.txt"

e2e_run

# The log's lines after a step, up to the next step but "vypis".
after() { awk -v s="krok: $1" 'f && /^krok: / && $0 != "krok: vypis" {exit} f {print} $0 == s {f=1}' "$work/log.txt"; }

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
grep "^mapa nezobrazena: " "$work/log.txt" && fail "the map tab showed no map"
grep -q "^mapa: " "$work/log.txt" || fail "the map was not on"
grep "^mapa: " "$work/log.txt" | grep -v " chyba 0$" && fail "the map reported an error"
grep -q "^mapa: $unit 1 A 2 " "$work/log.txt" || fail "the map did not follow the header to the stand 1A2"
stands=$(grep "^pole POR: " "$work/log.txt" | sort -u | wc -l)
[ "$stands" -ge 2 ] || fail "the header did not move to another stand"

# The click on the map: the window's fields and the map's place name the
# stand group 1A1/7.
picked=$(after "mapa 1 A 1 7")
for f in "pole ODD: 1" "pole DIL: A" "pole POR: 1" "pole PSK:  7 " "mapa: $unit 1 A 1 7 chyba 0"; do
  grep -qx "$f" <<<"$picked" || fail "after the click on 1A1/7 the log lacks \"$f\": $picked"
done

# The owner's selection: the stands of the owner of 1A1, as the database
# has them (a stand group of a selected stand counts as its stand).
selected=$(grep "^výběr Select_Majitel: " "$work/log.txt" | tail -1 | sed 's/^výběr Select_Majitel: //' \
  | tr ',' '\n' | awk 'NF {print $1, $2, $3}' | sort -u)
[ "$selected" = "$owned" ] || fail "the map's owner selection is $(echo $selected), the owner has $(echo $owned)"

# The wheel over the map: one notch in zooms in by 1.5 about the pointer,
# one notch out comes back to the scale the status line showed before.
read -r s0 s1 s2 < <(grep "^hodnota l_Scale: " "$work/log.txt" | sed 's/^hodnota l_Scale: //' | tr '\n' ' ')
[ -n "${s2:-}" ] || fail "the status line's scale was not read before and after each wheel notch"
[ "$s0" = "$s2" ] || fail "a wheel notch in and one out left the scale at 1 : $s2, it was 1 : $s0"
awk -v a="$s0" -v b="$s1" 'BEGIN {exit !(b > 0 && (a / b - 1.5) ^ 2 < 1e-6)}' \
  || fail "a wheel notch in took the scale from 1 : $s0 to 1 : $s1, not by 1.5"

# The pointer's coordinates in the status line follow a move along a row
# of pixels: the map's x grows to the right, its y stays.
read -r x0 x1 < <(grep "^hodnota l_XValue: " "$work/log.txt" | sed 's/^hodnota l_XValue: //; s/,/./' | tr '\n' ' ')
read -r y0 y1 < <(grep "^hodnota l_YValue: " "$work/log.txt" | sed 's/^hodnota l_YValue: //; s/,/./' | tr '\n' ' ')
[ -n "${x1:-}" ] && [ -n "${y1:-}" ] || fail "the status line's coordinates were not read twice"
awk -v a="$x0" -v b="$x1" 'BEGIN {exit !(b > a)}' \
  || fail "a move of the pointer 12 pixels to the right along a row left the status line's X at $x1 (it was $x0)"
[ "$y0" = "$y1" ] || fail "a move of the pointer along a row changed the status line's Y from $y0 to $y1"

for p in mapa1 mapa kolo majitel; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
# Where the map's image lies in the window's pictures.
read -r _ _ mx my mw mh < <(grep "^obraz mapy: " "$work/log.txt" | tail -1)
[ -n "${mh:-}" ] || fail "the log does not say where the map's image lies"
# A white page around the data, not black.
for p in mapa1 mapa kolo majitel; do
  black=$(png share "$work/$p.png" 000000 "$mx" "$my" "$mw" "$mh") || fail "cannot read $p.png"
  awk -v b="$black" 'BEGIN {exit !(b < 0.01)}' || fail "the map of $p.png is $black black"
  white=$(png share "$work/$p.png" ffffff "$mx" "$my" "$mw" "$mh")
  awk -v w="$white" 'BEGIN {exit !(w > 0.005)}' || fail "the map of $p.png has no white page around the data ($white)"
done
# The stand groups' marks in dark grey at the scale of 1 : 5000.
for p in mapa1 mapa; do
  marks=$(png share "$work/$p.png" 202020 "$mx" "$my" "$mw" "$mh")
  awk -v m="$marks" 'BEGIN {exit !(m > 0)}' || fail "the map of $p.png has no marks of its stand groups ($marks)"
done
# The owner's stand group in yellow, the other owner's not.
read -r -a ours < <(grep "^bod 1 A 1 7: " "$work/log.txt" | tail -1 | sed 's/^.*: //')
read -r -a theirs < <(grep "^bod $other: " "$work/log.txt" | sed 's/^.*: //')
[ "${#ours[@]}" = 2 ] && [ "${#theirs[@]}" = 2 ] || fail "the log does not say where the stand groups lie"
# Around the point, past the stand group's mark written there.
yellow=$(png share "$work/majitel.png" ffff00 $((ours[0] - 6)) $((ours[1] - 6)) 13 13)
awk -v y="$yellow" 'BEGIN {exit !(y > 0.5)}' || fail "the owner's stand group 1A1/7 is not yellow ($yellow)"
[ "$(png pixel "$work/majitel.png" "${theirs[0]}" "${theirs[1]}")" != ffff00 ] \
  || fail "the stand group $other of another owner is yellow"

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  cp "$work/majitel.png" "$DX_PICTURES_DIR/map-tab.png" || fail "cannot copy the picture to $DX_PICTURES_DIR"
fi
echo "OK: the map tab showed unit $unit, followed the header, took the click on 1A1/7 and showed its owner's $(wc -l <<<"$owned") stands, pictures in $work"

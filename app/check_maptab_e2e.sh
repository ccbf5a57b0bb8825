#!/bin/bash
# The desktop program's map tab under a virtual X server, driven as a
# person would (app/dendrix_driver.h): the sample unit is connected from the
# unit list and the map tab entered (the map engine switched on at start
# from dvx.ini, over a map root holding the sample unit's project); the
# header steps to the next stand on the stand tab, the map tab is entered
# again and "Přezobraz" hands the new place to the map; then, with the
# stand-group picker of the tool bar, a stand group of the neighbouring
# stand is clicked on the map; then, with the owners switched on in the
# settings, the zoom choice "Majitele" shows the stands of the current
# stand's owner, which the engine's script Select_Majitel.oil draws in
# yellow. The window is pictured on the way.
#
# Then the log must show the map tab, the unit found by the map without an
# error, another stand in the header after the step, the clicked stand
# group in the window's fields and in the map's place after the click, and
# in the map's owner selection exactly the stands that the unit's SQLite
# database (read by the sqlite3 program) gives to that owner; the pictures
# must hold the map on a white page (no black around the data), the
# owner's stand group in yellow and another owner's not.
#
# With DX_PICTURES_DIR set the picture of the owner's stands is copied there
# as map-tab.png (the README's):
#   DX_PICTURES_DIR=$PWD/../docs ctest -R MapTabEndToEnd      (in build*/)
#
#   check_maptab_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR MAP_DATA WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 mapdata=$5 work=$6 unit=$7
source "$(dirname "$0")/e2e_common.sh"
e2e_root

# The map engine's root is the data root (the engine's root is the root of
# relative paths from then on): its scripts in the folder the window names,
# the registry and the sample unit's project.
map="$root"
ls "$mapdata"/PROJEKTY/LHP_"$unit"_*.opr >/dev/null 2>&1 || fail "no project of $unit in $mapdata (build sample_project)"
cp -r "$mapdata/Skripty" "$map/VIrera" && cp -r "$mapdata/STORE" "$map/STORE" \
  && cp -r "$mapdata/PROJEKTY" "$map/PROJEKTY" || fail "cannot copy the map data of $mapdata"
printf '[Options]\r\n' >"$map/Kavra01.ini"
printf '[KAVRA]\r\nKavra01_Directory=%s\r\nUseStoreDirectory=1\r\nKavra01_StoreDirectory=STORE\r\nUseProjectDirectory=1\r\nKavra01_ProjectDirectory=PROJEKTY\r\n' \
  "$map" >"$root/dvx.ini"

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
karta Nastavení
klik CheckOsnovy
karta Mapa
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

for p in mapa1 mapa majitel; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
# Where the map's image lies in the window's pictures.
read -r _ _ mx my mw mh < <(grep "^obraz mapy: " "$work/log.txt" | tail -1)
[ -n "${mh:-}" ] || fail "the log does not say where the map's image lies"
# A white page around the data, not black.
for p in mapa1 mapa majitel; do
  black=$(png share "$work/$p.png" 000000 "$mx" "$my" "$mw" "$mh") || fail "cannot read $p.png"
  awk -v b="$black" 'BEGIN {exit !(b < 0.01)}' || fail "the map of $p.png is $black black"
  white=$(png share "$work/$p.png" ffffff "$mx" "$my" "$mw" "$mh")
  awk -v w="$white" 'BEGIN {exit !(w > 0.02)}' || fail "the map of $p.png has no white page around the data ($white)"
done
# The owner's stand group in yellow, the other owner's not.
read -r -a ours < <(grep "^bod 1 A 1 7: " "$work/log.txt" | tail -1 | sed 's/^.*: //')
read -r -a theirs < <(grep "^bod $other: " "$work/log.txt" | sed 's/^.*: //')
[ "${#ours[@]}" = 2 ] && [ "${#theirs[@]}" = 2 ] || fail "the log does not say where the stand groups lie"
[ "$(png pixel "$work/majitel.png" "${ours[0]}" "${ours[1]}")" = ffff00 ] \
  || fail "the owner's stand group 1A1/7 is not yellow"
[ "$(png pixel "$work/majitel.png" "${theirs[0]}" "${theirs[1]}")" != ffff00 ] \
  || fail "the stand group $other of another owner is yellow"

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  cp "$work/majitel.png" "$DX_PICTURES_DIR/map-tab.png" || fail "cannot copy the picture to $DX_PICTURES_DIR"
fi
echo "OK: the map tab showed unit $unit, followed the header, took the click on 1A1/7 and showed its owner's $(wc -l <<<"$owned") stands, pictures in $work"

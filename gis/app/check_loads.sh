#!/bin/bash
# The stored models of the engine's start in the console front end:
#  - on a root of twenty registered projects and ten thematic maps (written
#    by mkstartroot), the registry "PROJECTS" and the maps "MAPS" come from
#    the store's model files, with their names, counts and a lookup, and the
#    loading scripts build the other elements, each once; loading the maps
#    again leaves one "MAPS" with its ten maps;
#  - on a root without a store, the engine's own loading scripts build the
#    registry, the maps and the other elements empty, of their classes.
#
#   check_loads.sh KAVRA MKSTARTROOT SHIPPED_SCRIPTS WORK_DIR
set -u
kavra=$1 mkroot=$2 shipped=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$shipped/Projects.OIL" ] && [ -f "$shipped/Maps.OIL" ] || fail "the loading scripts are not in $shipped"
om='WORLD.ObjectModel'
elements=$'DATA\nMAPSHEETS\nMAPS\nPROJECTS\nRASTERS\nKATASTRS\nCISELNIKY\nUSERLAYERS_SHARED\nUSERLAYERS\nMapsInfo\nSymbolZ'
# Loading the maps again frees "MAPS" and adds the one read at the end.
reloaded=$'DATA\nMAPSHEETS\nPROJECTS\nRASTERS\nKATASTRS\nCISELNIKY\nUSERLAYERS_SHARED\nUSERLAYERS\nMapsInfo\nSymbolZ\nMAPS'

# Twenty projects and ten maps in the store.
r="$work/root"
"$mkroot" "$r" 20 10 || fail "mkstartroot ended with $?"
cp -r "$shipped" "$r/Skripty" || fail "cannot copy the scripts"
"$kavra" --root "$r" -e "$om.ELEMENT.Name" \
  -e "$om.FINDELEMENTBYNAME(PROJECTS).LHCs.Count" \
  -e "$om.FINDELEMENTBYNAME(PROJECTS).LHCs.ELEMENT.Name" \
  -e "$om.FINDELEMENTBYNAME(PROJECTS).LHCs.FINDELEMENTBYNAME(601000_2016).ProjectName" \
  -e "$om.FINDELEMENTBYNAME(PROJECTS).LHCs.FINDELEMENTBYNAME(700019_2020).ProjectName" \
  -e "$om.FINDELEMENTBYNAME(PROJECTS).Katastrs.ELEMENT.KatastrNumber" \
  -e "$om.FINDELEMENTBYNAME(MAPS)._ClassName" \
  -e "$om.FINDELEMENTBYNAME(MAPS).Count" \
  -e "$om.FINDELEMENTBYNAME(MAPS).ELEMENT.Name" \
  -e "$om.FINDELEMENTBYNAME(MAPS).MapName" \
  -e 'WORLD.MainTool.DoLoadMaps = "True"' -e 'WORLD.MainTool.DoLoadMaps = "True"' \
  -e "$om.ELEMENT.Name" -e "$om.FINDELEMENTBYNAME(MAPS).Count" \
  >"$work/full.txt" 2>"$work/full.err" || fail "the root of the store: kavra ended with $? (see $work/full.err)"
units=$(for i in $(seq 0 19); do
  if [ "$i" = 0 ]; then u=601000; else u=$((700000 + i)); fi
  echo "${u}_$((2016 + i % 5))"
done)
maps=$(for m in $(seq 1 10); do echo "Mapa $m"; done)
expected="$elements
20
$units
LHP_601000_2016
LHP_700019_2020
705
TThematicMaps
10
$maps
Mapa 1
True
True
$reloaded
10"
[ "$(tr -d '\r' <"$work/full.txt")" = "$expected" ] \
  || fail "the root of the store printed: $(diff <(echo "$expected") <(tr -d '\r' <"$work/full.txt"))"
grep -q 'Nelze nalézt' "$work/full.err" && fail "the root of the store reported a missing script: $(cat "$work/full.err")"
grep -q "\.kvr: " "$work/full.err" && fail "the root of the store reported a file: $(cat "$work/full.err")"

# No store: the loading scripts build every element, empty.
e="$work/empty"
mkdir -p "$e" && cp -r "$shipped" "$e/Skripty" || exit 1
printf '[Options]\r\nScriptDirectory=Skripty\r\nStoreDirectory=STORE\r\n' >"$e/Kavra01.ini"
"$kavra" --root "$e" -e "$om.ELEMENT.Name" -e "$om.ELEMENT._ClassName" \
  -e "$om.FINDELEMENTBYNAME(PROJECTS).LHCs.Count" -e "$om.FINDELEMENTBYNAME(MAPS).Count" \
  -e "$om.FINDELEMENTBYNAME(MapsInfo).NoULayers" \
  >"$work/empty.txt" 2>"$work/empty.err" || fail "the root without a store: kavra ended with $? (see $work/empty.err)"
expected="$elements
TOwnerEntity
TMapSheets
TThematicMaps
TKavra01Projects
TOwnerEntity
TKavra01KatastrRepository
TKavra01CodeBooks
TOwnerEntity
TOwnerEntity
TKavra01MapInfo
TKavra_SymbolZ
0
0
True"
[ "$(tr -d '\r' <"$work/empty.txt")" = "$expected" ] \
  || fail "the root without a store printed: $(diff <(echo "$expected") <(tr -d '\r' <"$work/empty.txt"))"
grep -q 'Nelze nalézt' "$work/empty.err" && fail "the root without a store reported a missing script: $(cat "$work/empty.err")"
[ -e "$e/STORE" ] && fail "the start wrote into the store"

echo "OK: twenty projects and ten maps from the store, each element once, the loading scripts without a store"

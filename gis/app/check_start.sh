#!/bin/bash
# The engine's start in the console front end, over data roots made here:
#  - a root with Kavra01.ini runs its StartScript, then SysReg.Oil and
#    Model.Oil of its script directory (named relative to the root), before
#    the lines of the command line: the shipped Model.Oil leaves "DATA" with
#    the forest-unit model "LHC" and the parcel model "PARCELY", and the
#    shipped loading scripts the maps, the registry and the other stored
#    models after it;
#  - a start script, SysReg.Oil, Model.Oil or a loading script that is
#    missing is one protocol line each, and the start goes on to the command
#    line's lines;
#  - a root without Kavra01.ini starts nothing.
#
#   check_start.sh KAVRA SHIPPED_SCRIPTS WORK_DIR
set -u
kavra=$1 shipped=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$shipped/SysReg.Oil" ] && [ -f "$shipped/Model.Oil" ] || fail "the engine scripts are not in $shipped"

# A root as an installation has it.
r="$work/root"
mkdir -p "$r" && cp -r "$shipped" "$r/Skripty" || fail "cannot make $r"
printf '[Options]\r\nScriptDirectory=Skripty\r\nStartScript=$SCRIPT/../start.oil\r\n' >"$r/Kavra01.ini"
printf 'WORLD.ObjectModel.CREATEELEMENT(StringEntity, START)\n' >"$r/start.oil"
# ELEMENT names every child in order: START before DATA shows that the start
# script ran before Model.Oil.
"$kavra" --root "$r" -e 'WORLD.ObjectModel.ELEMENT.Name' -e 'WORLD.ObjectModel.Count' \
  -e 'WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).FINDELEMENTBYNAME(LHC)._ClassName' \
  -e 'WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).FINDELEMENTBYNAME(PARCELY)._ClassName' \
  -e 'WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).Count' >"$work/full.txt" 2>"$work/full.err" \
  || fail "the full root: kavra ended with $? (see $work/full.err)"
expected=$'START\nDATA\nMAPSHEETS\nMAPS\nPROJECTS\nRASTERS\nKATASTRS\nCISELNIKY\nUSERLAYERS_SHARED\nUSERLAYERS\nMapsInfo\nSymbolZ\n12\nTgis_ForestModel\nTgis_ParcelModel\n2'
[ "$(tr -d '\r' <"$work/full.txt")" = "$expected" ] || fail "the full root printed: $(cat "$work/full.txt")"
grep -q 'Nelze nalézt' "$work/full.err" && fail "the full root reported a missing script: $(cat "$work/full.err")"

# A root whose scripts are missing: one protocol line each, then the line.
m="$work/missing"
mkdir -p "$m/Prazdne" || exit 1
printf '[Options]\nScriptDirectory=Prazdne\nStartScript=nic.oil\n' >"$m/Kavra01.ini"
"$kavra" --root "$m" -e 'WORLD.ObjectModel.Count' >"$work/missing.txt" 2>"$work/missing.err" \
  || fail "the root without scripts: kavra ended with $? (see $work/missing.err)"
[ "$(tr -d '\r' <"$work/missing.txt")" = "0" ] || fail "the root without scripts printed: $(cat "$work/missing.txt")"
loading="Maps.OIL Projects.OIL Rasters_Load.OIL Katastrs_Load.OIL CodeBooks_Load.OIL UserLayers_LoadShared.OIL
  UserLayers_Load.OIL MapsInfo_Load.OIL SymbolZ_Load.OIL"
missing="$m/nic.oil $m/Prazdne/SysReg.Oil $m/Prazdne/Model.Oil"
for f in $loading; do missing="$missing $m/Prazdne/$f"; done
for f in $missing; do
  n=$(grep -cxF "Nelze nalézt soubor $f" "$work/missing.err")
  [ "$n" = 1 ] || fail "\"$f\" was reported $n times: $(cat "$work/missing.err")"
done
# The protocol names them in the order they were looked for.
[ "$(grep 'Nelze nalézt' "$work/missing.err" | sed 's/^Nelze nalézt soubor //' | tr '\n' ' ')" = "$missing " ] \
  || fail "missing scripts other than those, or in another order: $(cat "$work/missing.err")"

# A plain data folder: nothing runs before the command line.
p="$work/plain"
mkdir -p "$p" && cp -r "$shipped"/. "$p"/ || exit 1
"$kavra" --root "$p" -e 'WORLD.ObjectModel.Count' >"$work/plain.txt" 2>"$work/plain.err" \
  || fail "the plain folder: kavra ended with $?"
[ "$(tr -d '\r' <"$work/plain.txt")" = "0" ] || fail "the plain folder ran scripts: $(cat "$work/plain.txt")"
grep -q 'Nelze nalézt' "$work/plain.err" && fail "the plain folder reported scripts: $(cat "$work/plain.err")"

echo "OK: start scripts, missing scripts and a plain data folder"

#!/bin/bash
# The desktop program's map tab under a virtual X server: the sample unit is
# connected from the unit list, the map tab entered (the map engine switched
# on at start from dvx.ini, over a map root holding the sample unit's
# project), the header steps to the next stand on the stand tab, and the
# map tab entered again and "Přezobraz" hand the new place to the map; the
# window is pictured before and after. Then the log must show the map tab,
# the unit found by the map without an error both times, and another stand
# in the header after the step;
# the pictures must not be blank.
#
#   check_maptab_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR MAP_DATA WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 mapdata=$5 work=$6 unit=$7
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/log.txt" ] && tail -n 30 "$work/log.txt"; exit 1; }

rm -rf "$work" && mkdir -p "$work"
root="$work/root"
"$mksample" --schema "$src/forest/storage/schema" --sources "$src/forest/storage/sample" --out "$root" \
  --template98 "$src/forest/storage/template98/tables.txt" --template97 "$src/forest/storage/template97/tables.txt" \
  >"$work/mksample.txt" 2>&1 || fail "mksample: $(cat "$work/mksample.txt")"
cp -r "$src/data/." "$root/" || fail "cannot copy $src/data"
"$mkcatalogue" --root "$root" "LHC/$unit/data" >"$work/mkcatalogue.txt" 2>&1 || fail "mkcatalogue: $(cat "$work/mkcatalogue.txt")"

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
export DENDRIX24_ROOT="$root"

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
konec
STEPS
echo ne >"$work/answers.txt"

printf 'leak:libfontconfig.so\nleak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"

timeout 240 xvfb-run -a -s "-screen 0 1600x1000x24" "$dendrix" --root "$root" --drive "$work/steps.txt" \
  --answers "$work/answers.txt" --log "$work/log.txt" >"$work/out.txt" 2>&1
status=$?
[ $status = 0 ] || fail "dendrix ended with $status"

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
found=$(grep -c "^mapa: $unit .* chyba 0$" "$work/log.txt")
[ "$found" = 2 ] || fail "the map did not find the unit $unit both times ($found)"
stands=$(grep "^pole POR: " "$work/log.txt" | sort -u | wc -l)
[ "$stands" = 2 ] || fail "the header did not move to another stand"
for p in mapa1 mapa; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
size=$(stat -c %s "$work/mapa.png")
[ "$size" -gt 20000 ] || fail "the map tab's picture is too small to hold the window ($size bytes)"
echo "OK: the map tab showed unit $unit, followed the header's stand group, pictures in $work"

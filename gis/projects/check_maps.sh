#!/bin/bash
# The thematic maps saved by a headless kavra and read again, and continual
# mode switched, on a root of registered projects and ten maps (written by
# mkstartroot) with the engine scripts of data/Skripty:
#  - a map added by a script and saved with DoSaveMaps is in the store's
#    Maps.kvr: the next start reads eleven maps, the new one last, from the
#    file (its script "Maps.OIL" is gone by then, and not missed);
#  - DoSaveMaps False writes nothing;
#  - continual mode switched on and off reads back, runs its check scripts
#    without a missing one.
#   check_maps.sh KAVRA MKSTARTROOT SHIPPED_SCRIPTS WORK_DIR
# Prints "OK: ..." or "FAIL: ...".
set -u
kavra=$1 mkroot=$2 shipped=$3 work=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
r="$work/root"
"$mkroot" "$r" 2 10 || fail "mkstartroot ended with $?"
cp -r "$shipped" "$r/Skripty" || fail "cannot copy the scripts"
maps="$r/STORE/Maps.kvr"
om='WORLD.ObjectModel'

before=$(sha256sum <"$maps")
"$kavra" --root "$r" -e "$om.FINDELEMENTBYNAME(MAPS).NewMap = \"Nova mapa\"" \
  -e 'WORLD.MainTool.DoSaveMaps = "False"' >"$work/false.out" 2>&1 || fail "kavra ended with $? (see $work/false.out)"
[ "$(sha256sum <"$maps")" = "$before" ] || fail "DoSaveMaps False changed $maps"

"$kavra" --root "$r" -e "$om.FINDELEMENTBYNAME(MAPS).NewMap = \"Nova mapa\"" \
  -e 'WORLD.MainTool.DoSaveMaps = "True"' >"$work/save.out" 2>&1 || fail "kavra ended with $? (see $work/save.out)"
grep -q '^ERROR\|Mapy nelze' "$work/save.out" && fail "the save failed (see $work/save.out)"
[ "$(sha256sum <"$maps")" != "$before" ] || fail "DoSaveMaps True left $maps as it was"
left=$(ls -A "$r/STORE" | sort | tr '\n' ' ')
[ "$left" = "Maps.kvr PROJECTS.kvr " ] || fail "files in the store after the save: $left"

rm "$r/Skripty/Maps.OIL"
out=$("$kavra" --root "$r" -e "$om.FINDELEMENTBYNAME(MAPS).Count" -e "$om.FINDELEMENTBYNAME(MAPS).LastMap.Name" \
  2>"$work/again.err" | tr -d '\r')
[ "$out" = $'11\nNova mapa' ] || fail "the saved maps read again as: $out (see $work/again.err)"
grep -q 'Nelze nalézt' "$work/again.err" && fail "the maps were not read from their file: $(cat "$work/again.err")"

out=$("$kavra" --root "$r" -e 'WORLD.MainTool.Continual = "True"' -e 'WORLD.MainTool.Continual' \
  -e 'WORLD.MainTool.Continual = "False"' -e 'WORLD.MainTool.Continual' \
  2>"$work/continual.err" | tr -d '\r')
[ "$out" = $'True\nTrue\nFalse\nFalse' ] || fail "continual mode read back as: $out (see $work/continual.err)"
grep -q 'Nelze nalézt' "$work/continual.err" && fail "a check script is missing: $(cat "$work/continual.err")"
echo "OK: the maps saved and read again (11, the new one last); continual mode switched on and off"

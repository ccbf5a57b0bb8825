#!/bin/bash
# The sample project opened by a headless kavra on a copy of the data root
# that holds the unit's user data in a file of the older name (without the
# year): the file and its backup are renamed to the unit and year of the
# project's data, byte for byte, and read as the user data.
#   check_userdata.sh KAVRA DATA_ROOT WORK_DIR PROJECT_NAME UNIT YEAR
# Prints "OK: ..." or "FAIL: ...".
set -u
kavra=$1 src=$2 work=$3 name=$4 unit=$5 year=$6
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/PROJEKTY" "$work/STORE" || fail "cannot make $work"
cp "$src/PROJEKTY/$name.opr" "$src/PROJEKTY/$name.kvr" "$work/PROJEKTY/" || fail "no project $name in $src"
cp "$src/STORE/PROJECTS.kvr" "$work/STORE/" && cp -r "$src/Skripty" "$work/" || fail "no registry or scripts in $src"
# Any model file reads as user data: the project's data file stands in.
cp "$src/PROJEKTY/$name.kvr" "$work/PROJEKTY/USERDATA_$unit.kvr" || fail "cannot write the user data"
printf 'zaloha' > "$work/PROJEKTY/USERDATA_$unit.KV_" || fail "cannot write the backup"
before=$(sha256sum < "$work/PROJEKTY/USERDATA_$unit.kvr")
out=$("$kavra" --root "$work" -e 'WORLD.MainTool.Options.StoreDirectory = "STORE"' \
  -e 'WORLD.MainTool.Options.ScriptDirectory = "Skripty"' \
  -e 'WORLD.MainTool.Options.ProjectDirectory = "PROJEKTY"' \
  -e "WORLD.MainTool.ProjectFromFile = \"PROJEKTY/$name.opr\"" \
  -e 'WORLD.ObjectModel.USERDATA.LAYERS.Porosty.Count' -e 'WORLD.ObjectModel.DATA.LAYERS.Porosty.Count' \
  2>"$work/kavra.log") || fail "kavra ended with $? (see $work/kavra.log)"
grep -q '^ERROR' <<<"$out" && fail "kavra reported an error: $out"
user=$(tail -n 2 <<<"$out" | head -n 1) data=$(tail -n 1 <<<"$out")
[[ "$user" =~ ^[1-9][0-9]*$ && "$user" = "$data" ]] || fail "user data not read: '$user' stand groups, data '$data'"
new="$work/PROJEKTY/USERDATA_${unit}_$year"
[ -f "$new.kvr" ] && [ ! -e "$work/PROJEKTY/USERDATA_$unit.kvr" ] || fail "the user data file was not renamed"
[ "$(sha256sum < "$new.kvr")" = "$before" ] || fail "the renamed user data file changed"
[ "$(cat "$new.KV_" 2>/dev/null)" = "zaloha" ] || fail "the backup was not renamed with it"
echo "OK: USERDATA_$unit.kvr and its backup renamed to USERDATA_${unit}_$year and read, $user stand groups"

#!/bin/bash
# The sample project saved by a headless kavra on a copy of the data root:
# the former data file is kept as the backup ".KV_" byte for byte, no
# temporary file is left beside them, and the saved data file opens again
# with the same stand groups.
#   check_save.sh KAVRA DATA_ROOT WORK_DIR PROJECT_NAME
# Prints "OK: ..." or "FAIL: ...".
set -u
kavra=$1 src=$2 work=$3 name=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/PROJEKTY" "$work/STORE" || fail "cannot make $work"
cp "$src/PROJEKTY/$name.opr" "$src/PROJEKTY/$name.kvr" "$work/PROJEKTY/" || fail "no project $name in $src"
cp "$src/STORE/PROJECTS.kvr" "$work/STORE/" && cp -r "$src/Skripty" "$work/" || fail "no registry or scripts in $src"
data="$work/PROJEKTY/$name.kvr"
before=$(sha256sum < "$data")
options=(-e 'WORLD.MainTool.Options.StoreDirectory = "STORE"' -e 'WORLD.MainTool.Options.ScriptDirectory = "Skripty"'
  -e "WORLD.MainTool.ProjectFromFile = \"PROJEKTY/$name.opr\"")
count() { "$kavra" --root "$work" "${options[@]}" -e 'WORLD.ObjectModel.DATA.LAYERS.Porosty.Count' 2>"$work/kavra.log" | tail -n 1; }
first=$(count)
[[ "$first" =~ ^[1-9][0-9]*$ ]] || fail "the project did not open: '$first' (see $work/kavra.log)"
"$kavra" --root "$work" "${options[@]}" -e 'WORLD.MainTool.DoSaveProjectData = "True"' > "$work/save.out" 2>&1 \
  || fail "kavra ended with $? (see $work/save.out)"
grep -q '^ERROR' "$work/save.out" && fail "the save failed (see $work/save.out)"
[ -f "$work/PROJEKTY/$name.KV_" ] || fail "no backup after the save"
[ "$(sha256sum < "$work/PROJEKTY/$name.KV_")" = "$before" ] || fail "the backup is not the former data file"
left=$(ls -A "$work/PROJEKTY" | sort | tr '\n' ' ')
# The views file of the project is written beside it with the project.
[ "$left" = "$name.KV_ $name.OPP $name.kvr $name.opr " ] || fail "files beside the project: $left"
again=$(count)
[ "$again" = "$first" ] || fail "the saved data holds $again stand groups, not $first"
echo "OK: $name saved with its former data kept as $name.KV_; $again stand groups read again"

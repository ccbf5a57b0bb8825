#!/bin/bash
# The catalogue of units in a script: examples/units.oil run by kavra over a
# copy of the data root the build writes lists the units registered there
# (the sample unit, with the code and name the sqlite3 program reads from
# its plan database) and opens the first one from the catalogue. The
# catalogue's object file is read and written without a word about the
# properties of its classes on standard error.
#
#   check_units_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
# Opening a unit from the catalogue writes its compartment list into its
# auxiliary folder and may complete the unit: the run works on a copy.
mkdir -p "$work/root"
cp -r "$root/${unit}_1.pom" "$root/LHC" "$root/CiselLITE" "$work/root/" || fail "cannot copy $root"
[ -d "$root/ObjULT" ] && cp -r "$root/ObjULT" "$work/root/"
[ -f "$root/PolSezCel.Kvr" ] && cp "$root/PolSezCel.Kvr" "$work/root/"
root="$work/root"

"$kavra" --root "$root" "$script" >"$work/out.txt" 2>"$work/err.txt" || fail "kavra ended with $? (see $work/err.txt)"
grep -q '^ERROR ' "$work/out.txt" && fail "error lines: $(grep '^ERROR ' "$work/out.txt" | head -3)"
property='property "[^"]*" (is Read or Write Only!|is not Element!|type error: |type conv\.: )| lost property: '
grep -Eq "$property" "$work/err.txt" && fail "on standard error: $(grep -E "$property" "$work/err.txt" | head -3)"

poms=$(ls -d "$root"/*.pom | wc -l)
lines=$(grep -c '^LHC ' "$work/out.txt")
[ "$lines" = "$poms" ] || fail "$lines units listed, the root has $poms auxiliary folders"
plan="$root/LHC/$unit/data/$unit.s3db"
name=$unit
if command -v sqlite3 >/dev/null; then
  name=$(sqlite3 "$plan" "select LHC_NAZ from lhc") || fail "sqlite3 cannot read $plan"
  [ "$(sqlite3 "$plan" "select LHC_KOD from lhc")" = "$unit" ] || fail "the plan's code is not $unit"
fi
grep -qx "LHC $unit $name, data LHC/$unit/data, typ DBlite" "$work/out.txt" \
  || fail "unit line: $(grep '^LHC ' "$work/out.txt" | head -3)"
first=$(sqlite3 "$plan" "select min(ODD) from Oddeleni" 2>/dev/null || echo '[0-9]*')
grep -qx "otevřen LHC $unit $name, oddělení $first, zdroj LITE" "$work/out.txt" \
  || fail "opened unit: $(tail -n 1 "$work/out.txt")"
echo "OK: $lines units listed, $unit opened"

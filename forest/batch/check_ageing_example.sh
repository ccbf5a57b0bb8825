#!/bin/bash
# examples/ageing.oil run by kavra over a copy of the sample unit: the plan
# aged by ten years and its stocks recomputed, each compartment saved. The
# totals printed before must be those the sqlite3 program counts in the
# untouched plan; afterwards every storey is ten years older in the saved
# plan, no storey row is lost or added, the totals printed after are the
# saved ones and the stock moved.
#
#   check_ageing_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
command -v sqlite3 >/dev/null || fail "the sqlite3 program is needed"
# The run saves the unit: always on a copy, never the build's data.
mkdir -p "$work/root/LHC"
cp -r "$root/LHC/$unit" "$work/root/LHC/" && cp -r "$root/CiselLITE" "$work/root/" || fail "cannot copy $root"
[ -d "$root/ObjULT" ] && cp -r "$root/ObjULT" "$work/root/"
plan="$work/root/LHC/$unit/data/$unit.s3db"
q() { sqlite3 "$plan" "$1" || fail "sqlite3 cannot read $plan"; }

storeys=$(q "select count(*) from etaz")
ages=$(q "select coalesce(sum(VEK), 0) from etaz")
stock=$(q "select coalesce(sum(DR_ZAS_CELK), 0) from drevina")
with_storeys=$(q "select count(distinct ODD) from etaz")
[ "$storeys" -gt 0 ] || fail "the sample unit has no storeys"

"$kavra" --root "$work/root" "$script" >"$work/out.txt" 2>"$work/err.txt"
rc=$?
expect_line() { grep -qxF "$1" "$work/out.txt" || fail "no line \"$1\" in: $(cat "$work/out.txt")"; }
expect_line "před: $storeys etáží, věk celkem $ages let, průměrně $((ages / storeys)) let, zásoba $stock m3"
if grep -q 'Operace "PostarsiDyn" neexistuje' "$work/err.txt"; then
  fail "the ageing operation PostarsiDyn is not in the operation table (forest/operations/ageing.cpp)"
fi
if grep -q 'Operace "SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny" neexistuje' "$work/err.txt"; then
  fail "the recomputing operation SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny is not in the operation table (forest/operations/recompute.cpp)"
fi
[ "$rc" = 0 ] || fail "kavra ended with $rc: $(head -c 600 "$work/err.txt")"
grep -q '^ERROR ' "$work/out.txt" && fail "error lines: $(grep '^ERROR ' "$work/out.txt" | head -3)"

expect_line "PostarsiDyn: změněno $with_storeys oddělení"

storeys_after=$(q "select count(*) from etaz")
ages_after=$(q "select coalesce(sum(VEK), 0) from etaz")
stock_after=$(q "select coalesce(sum(DR_ZAS_CELK), 0) from drevina")
[ "$storeys_after" = "$storeys" ] || fail "$storeys_after storey rows after the run, $storeys before"
[ "$ages_after" = "$((ages + 10 * storeys))" ] || fail "the saved ages sum to $ages_after, expected $((ages + 10 * storeys))"
older=$(q "select count(*) from etaz where VEK < 10")
[ "$older" = 0 ] || fail "$older storeys younger than ten years after ageing by ten"
[ "$stock_after" != "$stock" ] || fail "the saved stock did not move ($stock m3)"
expect_line "po: $storeys etáží, věk celkem $ages_after let, průměrně $((ages_after / storeys)) let, zásoba $stock_after m3"
echo "OK: $storeys storeys aged by ten years, stock $stock -> $stock_after m3"

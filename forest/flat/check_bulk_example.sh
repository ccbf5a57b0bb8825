#!/bin/bash
# A conditional value change from a script: examples/bulkchange.oil run by
# kavra over a copy of the sample unit walks as many rows of compartment 3
# as the sqlite3 program counts in its tables (a stand without stand
# groups, a stand group without storeys, a storey without species and a
# species without damages one row each, else one row per damage; the
# compartment has no land parcels), writes the cleaning proposal on as
# many rows of compartment 3 as the sqlite3 program counts rows of
# its storeys older than 80 years (a storey without species one row, a
# species without damages one row, else one row per damage), finds the
# proposal on every one of them afterwards, and leaves every file of the
# unit as it was.
#
#   check_bulk_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
cp -r "$root" "$work/root" || fail "cannot copy $root"
root="$work/root"

run() {
  "$kavra" --root "$root" "$script" >"$work/$1.txt" 2>"$work/$1.err" || fail "kavra ended with $? (see $work/$1.err)"
  grep -q '^ERROR ' "$work/$1.txt" && fail "error lines: $(grep '^ERROR ' "$work/$1.txt" | head -3)"
}
run first
hashes() { (cd "$root/LHC/$unit" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
hashes >"$work/before.txt"
run second
hashes >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >/dev/null || fail "the change was saved: $(diff "$work/before.txt" "$work/after.txt" | head -4)"

out="$work/second.txt"
walked=$(sed -n 's/^oddeleni 3: //p' "$out")
[ -n "$walked" ] && [ "$walked" -gt 0 ] || fail "the script did not walk compartment 3: $(head -3 "$out")"
changed=$(sed -n 's/^zmeneno: //p' "$out")
proposed=$(sed -n 's/^navrzeno: //p' "$out")
[ -n "$changed" ] || fail "no count of changed rows in: $(head -3 "$out")"
command -v sqlite3 >/dev/null || fail "sqlite3 is missing"
db="$root/LHC/$unit/data/$unit.s3db"
rows=$(sqlite3 "$db" "
  WITH sp AS (SELECT d.VAZBA, MAX(1, (SELECT COUNT(*) FROM poskoz p WHERE p.VAZBA = d.ID)) n FROM drevina d),
    st AS (SELECT e.ID, e.VAZBA, COALESCE((SELECT SUM(n) FROM sp WHERE sp.VAZBA = e.ID), 1) n FROM etaz e),
    gr AS (SELECT g.VAZBA, COALESCE((SELECT SUM(n) FROM st WHERE st.VAZBA = g.ID), 1) n FROM ps g)
  SELECT SUM(COALESCE((SELECT SUM(n) FROM gr WHERE gr.VAZBA = p.ID), 1)) FROM porost p WHERE p.ODD = 3")
[ "$walked" = "$rows" ] || fail "walked $walked rows, compartment 3 has $rows"
[ "$changed" -gt 0 ] || fail "no row changed"
expected=$(sqlite3 "$db" "
  SELECT SUM(CASE WHEN (SELECT COUNT(*) FROM drevina d WHERE d.VAZBA = e.ID) = 0 THEN 1
    ELSE (SELECT SUM(MAX(1, (SELECT COUNT(*) FROM poskoz p WHERE p.VAZBA = d.ID)))
          FROM drevina d WHERE d.VAZBA = e.ID) END)
  FROM etaz e WHERE e.ODD = 3 AND e.VEK > 80")
[ "$changed" = "$expected" ] || fail "written on $changed rows, the plan has $expected rows of storeys older than 80"
[ "$proposed" = "$changed" ] || fail "$proposed of $changed rows carry the proposal"
echo "OK: a cleaning proposed on $changed rows"

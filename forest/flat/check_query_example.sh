#!/bin/bash
# A query from a script: examples/query.oil run by kavra over a copy of the
# sample unit prints as many matches as the sqlite3 program counts storeys
# older than 80 years, the dBase twin of its result table holds as many
# rows (read by GDAL's ogrinfo), the run tells on standard error where it
# wrote the tables, and a second run leaves every file of the unit as it
# was.
#
#   check_query_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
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
# The first run may complete the unit (indexes); the second must change nothing.
run first
hashes() { (cd "$root/LHC/$unit" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
hashes >"$work/before.txt"
run second
hashes >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >/dev/null || fail "the query changed the unit: $(diff "$work/before.txt" "$work/after.txt" | head -4)"

out="$work/second.txt"
found=$(sed -n 's/^shod: //p' "$out")
[ -n "$found" ] || fail "no match count in: $(head -3 "$out")"
if command -v sqlite3 >/dev/null; then
  expected=$(sqlite3 "$root/LHC/$unit/data/$unit.s3db" "select count(*) from etaz where VEK > 80")
  [ "$found" = "$expected" ] || fail "$found matches, the plan has $expected storeys older than 80"
fi
table=$(sed -n 's/^tabulka: //p' "$out")
[ -f "$table" ] || fail "no table $table"
dbf="${table%.db}.dbf"
if command -v ogrinfo >/dev/null; then
  rows=$(ogrinfo -ro -al -so "$dbf" | sed -n 's/^Feature Count: //p')
  [ "$rows" = "$found" ] || fail "the dBase table holds $rows rows, $found matches"
fi
# The run says on its protocol where it wrote the tables.
grep -qxF "[information] Výsledek dotazu ($found shod) je zapsán do tabulek $table a $dbf." "$work/second.err" \
  || fail "the run does not say where it wrote the tables: $(grep -F 'Výsledek' "$work/second.err" | head -2)"
# Five rows follow: compartment; sub-compartment; stand; stand group; age over 80.
rows=$(grep -cE '^[0-9]+; [^;]*; [^;]*; [^;]*; (8[1-9]|9[0-9]|[1-9][0-9][0-9])$' "$out")
[ "$rows" = 5 ] || fail "expected 5 result rows, got $rows: $(tail -6 "$out")"
echo "OK: $found storeys older than 80 years"

#!/bin/bash
# examples/stats.oil run by kavra over the sample unit: it writes plVek and
# ObmObnD into the unit's folder "vypocty" and prints one line per age
# class; each line's area is the sum the sqlite3 program makes of the
# storeys of that class, the dBase table holds the 17 classes (ogrinfo),
# and a second run gives the same lines and the same table.
#
#   check_stats_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
cp -r "$root" "$work/root" || fail "cannot copy $root"
root="$work/root"
data="$root/LHC/$unit/data"

for run in 1 2; do
  "$kavra" --root "$root" "$script" >"$work/run$run.txt" 2>"$work/run$run.err" || fail "kavra ended with $? (see $work/run$run.err)"
  grep -q '^ERROR ' "$work/run$run.txt" && fail "error lines: $(grep '^ERROR ' "$work/run$run.txt" | head -3)"
  command -v ogrinfo >/dev/null && ogrinfo -ro -al "$data/vypocty/plVek.dbf" | grep -v DBF_DATE_LAST_UPDATE >"$work/plVek$run.txt"
done
grep -q "^tabulky .*/vypocty/plVek.dbf\$" "$work/run1.txt" || fail "tables: $(head -n 2 "$work/run1.txt")"
diff "$work/run1.txt" "$work/run2.txt" >/dev/null || fail "the second run printed other lines"

plan="$data/$unit.s3db"
if command -v sqlite3 >/dev/null; then
  hundredths() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
  lines=0
  while IFS='|' read -r class area; do
    grep -q "^věková třída $class plocha $(hundredths "$area") ha, " "$work/run1.txt" \
      || fail "class $class: $(grep "^věková třída $class " "$work/run1.txt"), the plan has $(hundredths "$area") ha"
    lines=$((lines + 1))
  done < <(sqlite3 "$plan" "select min((VEK + 9) / 10, 17), cast(round(sum(ETAZ_PP) * 100) as integer) from etaz where (VEK + 9) / 10 > 0 group by 1 order by 1")
  [ "$lines" = "$(grep -c '^věková třída ' "$work/run1.txt")" ] || fail "$(grep -c '^věková třída ' "$work/run1.txt") class lines, the plan has $lines classes"
fi
if command -v ogrinfo >/dev/null; then
  grep -q '^Feature Count: 17$' "$work/plVek1.txt" || fail "plVek.dbf: $(grep 'Feature Count' "$work/plVek1.txt")"
  diff "$work/plVek1.txt" "$work/plVek2.txt" >/dev/null || fail "the second run wrote another plVek.dbf"
fi
echo "OK: $(grep -c '^věková třída ' "$work/run1.txt") age classes"

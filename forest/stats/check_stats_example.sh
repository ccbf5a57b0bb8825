#!/bin/bash
# examples/stats.oil run by kavra over the sample unit: it writes plVek and
# ObmObnD into the unit's folder "vypocty" and prints one line per age
# class; each line's area is the sum the sqlite3 program makes of the
# storeys of that class, the dBase table holds the 17 classes (ogrinfo),
# and a second run gives the same lines and the same table. The copies in
# read-only plan files compute the same and write no table; a run that
# stops ends kavra with 1.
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

# The copies in the exchange files and in LHP 160 files are only read: the
# statistic is computed over them all the same (the exchange copy gives the
# SQLite unit's lines), kavra ends with 0 after a warning that no table is
# written, and no table is written, beside the files or in the current
# folder.
mkdir -p "$work/cwd"
for copy in LHCFST LHC160; do
  out="$work/$copy.txt" err="$work/$copy.err"
  (cd "$work/cwd" && "$kavra" --root "$root" -e "JEDNOTKA:STRING = \"$copy/$unit/data\"" \
      -e "INCLUDE(\"$script\")" -e 'VYPIS.ELEMENT.Value' >"$out" 2>"$err") || fail "$copy: kavra ended with $? (see $err)"
  grep -q 'tabulky se nezapisují' "$err" || fail "$copy: not told that no table is written: $(head -3 "$err")"
  grep -q '^věková třída ' "$out" || fail "$copy: no age class computed: $(head -3 "$out")"
  [ -e "$root/$copy/$unit/data/vypocty" ] && fail "$copy: tables written beside its files"
  [ -n "$(ls -A "$work/cwd")" ] && fail "$copy: written into the current folder: $(ls -A "$work/cwd")"
done
diff <(grep '^věková třída ' "$work/run1.txt") <(grep '^věková třída ' "$work/LHCFST.txt") >/dev/null \
  || fail "the exchange copy gives other age classes than the SQLite unit"

# A held compartment with changes stops the run before anything is read: an
# error, so kavra ends with 1.
"$kavra" --root "$root" -e 'U:TLesniCelek' -e 'U = CREATE(LesniCelek, celek)' \
  -e "U.NajdiTypDatLHP = \"LHC/$unit/data\"" -e 'U.nactiPrvniOddeleni = "True"' -e 'O:TOddeleni' \
  -e 'O = U.LHC.Oddeleni' -e 'O.FFBylEditovan = "True"' -e 'T:STRING = U.VypocetStatistik("PlochyVEK_STMN")' \
  >"$work/stop.txt" 2>"$work/stop.err"
status=$?
[ "$status" = 1 ] || fail "a stopped run ended with $status"
grep -q 'neuložené změny' "$work/stop.err" || fail "the stop was not told: $(head -3 "$work/stop.err")"

echo "OK: $(grep -c '^věková třída ' "$work/run1.txt") age classes"

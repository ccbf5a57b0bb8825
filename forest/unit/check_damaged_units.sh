#!/bin/bash
# Damaged compartment rows of the SQLite sample unit walked by kavra with
# examples/unit.oil: each compartment whose row cannot be read whole (its ID
# missing, negative or shared with another row, its number not a number or
# out of range) is reported once and left out, every other compartment is
# walked, and kavra ends with 1, within a bound of time. So is a
# compartment of the exchange copy whose rows are not together.
#
#   check_damaged_units.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
command -v sqlite3 >/dev/null || { echo "OK: no sqlite3 program, nothing checked"; exit 0; }

# The table without its constraints, so that the damage can be stored.
loose="create table t as select * from Oddeleni; drop table Oddeleni; alter table t rename to Oddeleni;"
cases=(
  "null-id|$loose update Oddeleni set ID = NULL where ID = (select min(ID) from Oddeleni)|1"
  "negative-id|$loose update Oddeleni set ID = -1 where ID = (select min(ID) from Oddeleni)|1"
  "shared-id|$loose update Oddeleni set ID = (select min(ID) from Oddeleni) where ID = (select max(ID) from Oddeleni)|2"
  "text-number|update Oddeleni set ODD = 'abc' where ID = (select min(ID) from Oddeleni)|1"
  "number-out-of-range|update Oddeleni set ODD = 99999999999 where ID = (select min(ID) from Oddeleni)|1"
  "infinite-number|update Oddeleni set ODD = 9e999 where ID = (select max(ID) from Oddeleni)|1"
)
# The stands of the compartments that can be read: a whole-number ID of
# their own and a number in the Integer range.
readable="select count(*) from porost p join dilec d on p.VAZBA = d.ID where d.VAZBA in
  (select ID from Oddeleni where typeof(ID) = 'integer' and ID >= 0 and typeof(ODD) = 'integer'
   and ODD between -2147483648 and 2147483647 group by ID having count(*) = 1)"
for c in "${cases[@]}"; do
  IFS='|' read -r name damage skipped <<<"$c"
  dir="$work/$name"
  mkdir -p "$dir" && cp -r "$root" "$dir/root" || fail "$name: cannot copy $root"
  plan="$dir/root/LHC/$unit/data/$unit.s3db"
  sqlite3 "$plan" "$damage" || fail "$name: cannot damage the plan"
  stands=$(sqlite3 "$plan" "$readable")
  timeout 120 "$kavra" --root "$dir/root" "$script" >"$dir/out.txt" 2>"$dir/err.txt"
  rc=$?
  [ $rc = 124 ] && fail "$name: kavra still walking after 120 s"
  [ $rc = 1 ] || fail "$name: kavra ended with $rc, not 1"
  reported=$(grep -c 'vynecháno' "$dir/err.txt")
  [ "$reported" = "$skipped" ] || fail "$name: $reported compartments reported as left out, not $skipped: $(head -c 600 "$dir/err.txt")"
  lines=$(grep -c '^porost ' "$dir/out.txt")
  [ "$lines" = "$stands" ] || fail "$name: $lines stand lines, the readable compartments have $stands stands"
  grep -q ": $stands porostů," "$dir/out.txt" || fail "$name: totals: $(grep '^LHC ' "$dir/out.txt")"
done

# The exchange copy with the first stand row of compartment 1 moved to the
# end of PP.FST: its rows are no longer together, so it is reported once
# and left out (never walked as two parts of itself), the others are
# walked, and kavra ends with 1.
dir="$work/split-exchange"
mkdir -p "$dir" && cp -r "$root" "$dir/root" || fail "split-exchange: cannot copy $root"
pp="$dir/root/LHCFST/$unit/data/PP.FST"
header=$(( $(sed -n 3p "$pp" | tr -dc 0-9) + 4 ))
{ head -n "$header" "$pp"; tail -n +"$((header + 2))" "$pp"; sed -n "$((header + 1))p" "$pp"; } >"$pp.new" && mv "$pp.new" "$pp"
timeout 120 "$kavra" --root "$dir/root" -e "JEDNOTKA:STRING = \"LHCFST/$unit/data\"" -e "INCLUDE(\"$script\")" \
  -e 'VYPIS.ELEMENT.Value' >"$dir/out.txt" 2>"$dir/err.txt"
rc=$?
[ $rc = 1 ] || fail "split-exchange: kavra ended with $rc, not 1"
[ "$(grep -c 'Oddělení 1 nelze načíst celé' "$dir/err.txt")" = 1 ] \
  || fail "split-exchange: not reported once: $(head -c 600 "$dir/err.txt")"
grep -q '^porost 1[A-Z]' "$dir/out.txt" && fail "split-exchange: a part of compartment 1 walked: $(grep -m 2 '^porost 1[A-Z]' "$dir/out.txt")"
others=$(sqlite3 "$root/LHC/$unit/data/$unit.s3db" "select count(*) from porost p join dilec d on p.VAZBA = d.ID
  join Oddeleni o on d.VAZBA = o.ID where o.ODD <> 1")
[ "$(grep -c '^porost ' "$dir/out.txt")" = "$others" ] \
  || fail "split-exchange: $(grep -c '^porost ' "$dir/out.txt") stand lines, the other compartments have $others stands"

echo "OK: $(( ${#cases[@]} + 1 )) damaged units"

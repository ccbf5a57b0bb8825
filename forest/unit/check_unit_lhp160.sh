#!/bin/bash
# The program's main job on the LHP 160 copy of the sample unit
# (LHC160/<unit>/data): examples/unit.oil walks it and prints the source
# label "zdroj LHP160"; its totals (stands, stand land, stock) are those
# that awk counts in the plan files themselves; and the stand lines equal
# the SQLite walk's for every stand the format holds whole.
#
# Which stands differ, and why: the format forms the stands of a
# sub-compartment by owner, marked a, b, c ... in the order met (compared
# here as 1, 2, 3 ...), so in a sub-compartment where two stands share an
# owner those stands become one and the marks after them move; and it has
# no non-forest lines, so a stand with non-forest land (bezlesí, other
# land, other areas) has less land. Such stands are left out of the line
# comparison; the totals are checked against the files instead.
#
#   check_unit_lhp160.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
cp -r "$root" "$work/root" || fail "cannot copy $root"
root="$work/root"
folder="LHC160/$unit/data"

"$kavra" --root "$root" "$script" >"$work/lite.txt" 2>"$work/lite.err" || fail "kavra ended with $? (see $work/lite.err)"
"$kavra" --root "$root" -e 'JEDNOTKA:STRING = "'"$folder"'"' -e "INCLUDE(\"$script\")" \
  -e 'VYPIS.ELEMENT.Value' >"$work/lhp.txt" 2>"$work/lhp.err" || fail "kavra ($folder) ended with $? (see $work/lhp.err)"
grep -q '^ERROR ' "$work/lhp.txt" && fail "error lines: $(grep '^ERROR ' "$work/lhp.txt" | head -3)"
[ "$(tail -n 1 "$work/lhp.txt")" = "zdroj LHP160" ] || fail "source label: $(tail -n 1 "$work/lhp.txt")"

# Stands, stand land (hundredths) and stock as the plan files hold them: a
# stand is an owner (D10, D31) within a sub-compartment (D7, D8), a stand
# group's area (D17) is on each of its lines (D16), a species line (age D18
# above 0) carries its stock (D32).
read -r stands land stock < <(cat "$root/$folder"/*V | tr -d '\r' | awk '
  { odd = substr($0, 14, 3) + 0; dil = substr($0, 17, 1); owner = substr($0, 20, 3) "/" substr($0, 78, 3)
    stand = odd "/" dil "/" owner
    if (!(stand in s)) { s[stand] = 1; n++ }
    group = stand "/" substr($0, 34, 3)
    if (!(group in g)) { g[group] = 1; area += substr($0, 37, 4) + 0 }
    if (substr($0, 41, 3) + 0 > 0) volume += substr($0, 81, 5) + 0 }
  END { printf "%d %d %d\n", n, area, volume }')
hundredths() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
grep -q ": $stands porostů, plocha $(hundredths "$land") ha, zásoba $stock m3\$" "$work/lhp.txt" \
  || fail "totals: $(grep '^LHC ' "$work/lhp.txt"), the files have $stands stands, $(hundredths "$land") ha, $stock m3"

# A line that is not a record (a control character in it) ends its file's
# read: the lines left out are reported as an error and kavra ends with 1,
# as it does for a compartment left out of a walk.
damaged="$work/damaged"
cp -r "$root" "$damaged" || fail "cannot copy $root"
district=$(ls "$damaged/$folder" | grep 'V$' | sort | head -n 1)
sed -i '2s/^\(.\{49\}\)./\1\x01/' "$damaged/$folder/$district"
"$kavra" --root "$damaged" -e 'JEDNOTKA:STRING = "'"$folder"'"' -e "INCLUDE(\"$script\")" \
  >"$work/damaged.txt" 2>"$work/damaged.err"
rc=$?
[ $rc = 1 ] || fail "a walk with lines left out ended with $rc, not 1"
grep -q "$district\", řádek 2" "$work/damaged.err" || fail "the damaged line not reported: $(head -c 600 "$work/damaged.err")"

# The stands held whole: in a sub-compartment whose stands have distinct
# owners, without non-forest land.
plan="$root/LHC/$unit/data/$unit.s3db"
command -v sqlite3 >/dev/null || { echo "OK: $stands stands (lines not compared: no sqlite3)"; exit 0; }
sqlite3 -separator ' ' "$plan" "
  select p.ODD || p.DIL || p.POR from porost p
  where not exists (select 1 from porost q where q.ODD = p.ODD and q.DIL = p.DIL and q.ID <> p.ID
                    and q.MAJ_KOD = p.MAJ_KOD and q.MAJ_DRUH = p.MAJ_DRUH)
    and not exists (select 1 from porost q, porost r where q.ODD = p.ODD and q.DIL = p.DIL
                    and r.ODD = p.ODD and r.DIL = p.DIL and q.ID <> r.ID and q.POR < p.POR
                    and q.MAJ_KOD = r.MAJ_KOD and q.MAJ_DRUH = r.MAJ_DRUH)
    and not exists (select 1 from bezlesi b where b.VAZBA = p.ID)
    and not exists (select 1 from jine_poz j where j.VAZBA = p.ID)
    and not exists (select 1 from ost_poz o where o.VAZBA = p.ID)" | sort >"$work/whole.txt"
[ -s "$work/whole.txt" ] || fail "no stand of the sample is held whole"
# The LHP stand marks a, b, c ... as 1, 2, 3 ...
awk '/^porost / { d = $2; m = substr(d, length(d)); $2 = substr(d, 1, length(d) - 1) index("abcdefghijklmnopqrstuvwxyz", m) } /^porost / { print }' \
  "$work/lhp.txt" | sort >"$work/lhp-lines.txt"
grep '^porost ' "$work/lite.txt" | sort >"$work/lite-lines.txt"
missing=0
while read -r stand; do
  line=$(grep -m1 "^porost $stand plocha " "$work/lite-lines.txt")
  grep -qxF "$line" "$work/lhp-lines.txt" || { echo "differs: $line"; missing=$((missing + 1)); }
done <"$work/whole.txt"
[ "$missing" = 0 ] || fail "$missing stands held whole print other lines from LHP 160"
echo "OK: $stands stands, $(wc -l <"$work/whole.txt") compared line by line"

#!/bin/bash
# The program's main job on the sample unit: examples/unit.oil run by kavra
# over the SQLite unit prints one line per stand and the unit's totals, as
# many stands, as much stand land, stock, felling volume and non-forest
# land as the sqlite3 program counts in the plan database, and for every
# stand the main species that sqlite3 finds (the largest summed area); with "paradox"
# the same script over the 1998 Paradox copy prints the same lines, apart
# from the source label. Each further COPY argument, FOLDER=LABEL (FOLDER
# relative to the data root), names another copy of the sample that the
# same script walks; it must print the same lines and the source label
# LABEL ("paradox" stands for the 1998 copy). The copy in the exchange
# files (LHCFST/<unit>/data=IsKvo99) carries every value the walk prints
# (the species areas are worked out from the shares and storey areas).
#
#   check_unit_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT [COPY...]
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
shift 5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
# Opening a unit may complete it (indexes, missing per-unit tables), so the
# walk runs on a copy: other tests copy the build's sample at the same time.
cp -r "$root" "$work/root" || fail "cannot copy $root"
root="$work/root"

"$kavra" --root "$root" "$script" >"$work/lite.txt" 2>"$work/lite.err" || fail "kavra ended with $? (see $work/lite.err)"
grep -q '^ERROR ' "$work/lite.txt" && fail "error lines: $(grep '^ERROR ' "$work/lite.txt" | head -3)"
[ "$(tail -n 1 "$work/lite.txt")" = "zdroj LITE" ] || fail "source label: $(tail -n 1 "$work/lite.txt")"

plan="$root/LHC/$unit/data/$unit.s3db"
if command -v sqlite3 >/dev/null; then
  stands=$(sqlite3 "$plan" "select count(*) from porost")
  stock=$(sqlite3 "$plan" "select coalesce(sum(DR_ZAS_CELK), 0) from drevina")
  lines=$(grep -c '^porost ' "$work/lite.txt")
  [ "$lines" = "$stands" ] || fail "$lines stand lines, the plan has $stands stands"
  grep -q ": $stands porostů, .* zásoba $stock m3\$" "$work/lite.txt" \
    || fail "totals: $(grep '^LHC ' "$work/lite.txt"), the plan has $stands stands and $stock m3"
  # Stand land and non-forest land in hundredths of a hectare, each record's
  # area rounded; fellings: the species' regeneration and thinning volumes.
  hundredths() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
  land=$(sqlite3 "$plan" "select coalesce(sum(cast(round(PSK_P * 100) as integer)), 0) from ps")
  grep -q ": $stands porostů, plocha $(hundredths "$land") ha, " "$work/lite.txt" \
    || fail "stand land: $(grep '^LHC ' "$work/lite.txt"), the plan has $(hundredths "$land") ha"
  # The main species of each stand: the code whose rows, added over the
  # stand's groups and storeys, cover the largest area (hundredths of a
  # hectare, each row rounded); of equal areas the code that sorts first.
  sqlite3 -separator ' ' "$plan" "
    with s as (select p.ID stand, p.ODD || p.DIL || p.POR designation, trim(d.DR_ZKR) code,
                      sum(cast(round(d.PLOCHA_DREVINY * 100) as integer)) area
               from porost p join ps g on g.VAZBA = p.ID join etaz e on e.VAZBA = g.ID
                    join drevina d on d.VAZBA = e.ID group by p.ID, trim(d.DR_ZKR))
    select designation, (select code from s t where t.stand = s.stand order by area desc, code limit 1)
    from s group by stand" | LC_ALL=C sort >"$work/main-sql.txt"
  sed -n 's/^porost \([^ ]*\) .*, dřevina \([^,]*\), .*/\1 \2/p' "$work/lite.txt" | LC_ALL=C sort >"$work/main-walk.txt"
  [ -s "$work/main-sql.txt" ] || fail "sqlite3 found no species"
  diff "$work/main-sql.txt" "$work/main-walk.txt" >"$work/main-diff.txt" \
    || fail "main species differ from the largest summed area ($(grep -c '^>' "$work/main-diff.txt") stands): $(head -n 6 "$work/main-diff.txt")"
  fellings=$(sqlite3 "$plan" "select coalesce(sum(DR_TO), 0) + coalesce(sum(DR_TV), 0) from drevina")
  nonforest=$(sqlite3 "$plan" "select coalesce(sum(cast(round(BZL_P * 100) as integer)), 0) from bezlesi")
  grep -qx "těžby $fellings m3, bezlesí $(hundredths "$nonforest") ha" "$work/lite.txt" \
    || fail "fellings and non-forest land: $(grep '^těžby ' "$work/lite.txt"), the plan has $fellings m3 and $(hundredths "$nonforest") ha"
fi

n=0
for copy in "$@"; do
  [ "$copy" = paradox ] && copy="LHC98/$unit/data=Vyr98-Paradox"
  folder=${copy%%=*} label=${copy#*=}
  n=$((n + 1))
  # The folder is set first; the script, included, walks that unit; its
  # lines are printed after it (the first two result lines are the
  # folder and the INCLUDE's own).
  "$kavra" --root "$root" -e 'JEDNOTKA:STRING = "'"$folder"'"' -e "INCLUDE(\"$script\")" \
    -e 'VYPIS.ELEMENT.Value' >"$work/copy$n.txt" 2>"$work/copy$n.err" || fail "kavra ($folder) ended with $? (see $work/copy$n.err)"
  grep -q '^ERROR ' "$work/copy$n.txt" && fail "error lines ($folder): $(grep '^ERROR ' "$work/copy$n.txt" | head -3)"
  tail -n +3 "$work/copy$n.txt" >"$work/copy$n-walk.txt"
  [ "$(tail -n 1 "$work/copy$n-walk.txt")" = "zdroj $label" ] || fail "source label ($folder): $(tail -n 1 "$work/copy$n-walk.txt")"
  diff <(head -n -1 "$work/lite.txt") <(head -n -1 "$work/copy$n-walk.txt") >"$work/diff$n.txt" \
    || fail "the units in LHC/$unit/data and $folder differ: $(head -n 10 "$work/diff$n.txt")"
done
echo "OK: $(grep -c '^porost ' "$work/lite.txt") stands"

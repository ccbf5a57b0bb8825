#!/bin/bash
# examples/allstats.oil run by kavra over the sample unit: one run computes
# every statistic the script names and writes each one's table into the
# unit's folder "vypocty" (all but the seed stands, the afforestation
# list, the spruce heights and the species of the selected storeys, which
# write none; the storeys by category write two); the script prints the
# tables and every statistic's number of items. Each table is read by
# ogrinfo, and a second run prints the same lines and writes the same
# tables.
#
#   check_allstats_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
cp -r "$root" "$work/root" || fail "cannot copy $root"
root="$work/root"
data="$root/LHC/$unit/data"

names=$(sed -n 's/^STATISTIKY:STRING = "\(.*\)"\r\?$/\1/p' "$script" | tr ';' ' ')
[ -n "$names" ] || fail "no statistics named in $script"
expected=0
for name in $names; do
  case $name in
    UznanePorostyMN|LUkolyZalesneni|PlochyVEK_VyskaMN|VybLHPBolvekDrevinyMN) ;;
    LEtazeDleKtgHSMN) expected=$((expected + 2)) ;;  # the storeys and their summary KtgHS
    *) expected=$((expected + 1)) ;;
  esac
done

for run in 1 2; do
  "$kavra" --root "$root" "$script" >"$work/run$run.txt" 2>"$work/run$run.err" || fail "kavra ended with $? (see $work/run$run.err)"
  grep -q '^ERROR ' "$work/run$run.txt" && fail "error lines: $(grep '^ERROR ' "$work/run$run.txt" | head -3)"
  sed -n 's/^tabulky //; /^\//p' "$work/run$run.txt" >"$work/tables$run.txt"
  [ "$(wc -l <"$work/tables$run.txt")" = "$expected" ] \
    || fail "run $run wrote $(wc -l <"$work/tables$run.txt") tables, $expected statistics have one"
  if command -v ogrinfo >/dev/null; then
    : >"$work/dump$run.txt"
    while read -r table; do
      [ -f "$table" ] || fail "no table $table"
      ogrinfo -ro -al "$table" | grep -v DBF_DATE_LAST_UPDATE >>"$work/dump$run.txt" || fail "ogrinfo cannot read $table"
    done <"$work/tables$run.txt"
  fi
done
for name in $names; do
  grep -q "^$name [0-9]* (" "$work/run1.txt" || fail "no count of $name: $(head -3 "$work/run1.txt")"
done
diff "$work/run1.txt" "$work/run2.txt" >/dev/null || fail "the second run printed other lines"
if command -v ogrinfo >/dev/null; then
  diff "$work/dump1.txt" "$work/dump2.txt" >/dev/null || fail "the second run wrote other tables"
  # A list writes one row per item.
  for pair in LUkolyTV:UkTV LDuvodyTezbyVsechnyMN:DUV_TEZBVse PlochyCilHSzLTMN:CilHSzLT; do
    name=${pair%%:*} table=${pair##*:}
    items=$(sed -n "s/^$name \([0-9]*\) (.*/\1/p" "$work/run1.txt")
    rows=$(ogrinfo -ro -al -so "$data/vypocty/$table.dbf" | sed -n 's/^Feature Count: //p')
    [ "$items" = "$rows" ] || fail "$table has $rows rows, $name $items items"
  done
fi

# The copies in the exchange files and in LHP 160 files have no folder for
# result tables nor for share tables: every statistic is computed all the
# same, kavra ends with 0, nothing is written beside the files, and the
# target sets' species are completed with their total row.
for copy in LHCFST LHC160; do
  out="$work/$copy.txt" err="$work/$copy.err"
  "$kavra" --root "$root" -e "JEDNOTKA:STRING = \"$copy/$unit/data\"" \
    -e "INCLUDE(\"$script\")" -e 'VYPIS.ELEMENT.Value' >"$out" 2>"$err" || fail "$copy: kavra ended with $? (see $err)"
  grep -q '^ERROR ' "$out" && fail "$copy: error lines: $(grep '^ERROR ' "$out" | head -3)"
  grep -q 'nelze' "$err" && fail "$copy: $(grep 'nelze' "$err" | head -3)"
  [ -e "$root/$copy/$unit/data/vypocty" ] && fail "$copy: tables written beside its files"
  # A target set (these copies keep none: set 0) and the total row.
  items=$(sed -n 's/^PlochyCilHSDrevMN \([0-9]*\) (.*/\1/p' "$out")
  [ "${items:-0}" -gt 1 ] || fail "$copy: PlochyCilHSDrevMN has ${items:-no} items"
done
echo "OK: $expected tables, $(echo $names | wc -w) statistics"

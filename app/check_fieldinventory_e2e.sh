#!/bin/bash
# The field-inventory commands of the unit list, run by the desktop program
# under a virtual X server on a copy of the build's data root, as a person
# runs them: "Možnost úprav" shows the editing commands, "PIL Dolvin" asks
# for a field-inventory exchange file (answered with the file this test
# writes), reads it and writes its four reports into "vypocty" of the root;
# "PIL Dolvin pok" reads it without reports; "PIL Norvak" reads the
# national-park edition's records. "PIL Dolvin" is run a second time and
# its workbooks must read as they did after the first run.
#
# The inventory's rows are written twice from one table of this script:
# into the XML file, and by the sqlite3 program into a database of its own.
# The workbooks are read by openpyxl and every number of them is compared
# with what sqlite3 sums over that database: per management group its
# diameter classes and species with the conifer and broadleaved stock, the
# table of management groups and the table of forest categories.
#
#   check_fieldinventory_e2e.sh DENDRIX MKCATALOGUE DATA WORK_DIR UNIT
#
# With DX_PICTURES_DIR set the unit list with the commands is copied there
# as fieldinventory.png.
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"
command -v sqlite3 >/dev/null || { echo "SKIP: sqlite3 is not installed"; exit 77; }
/usr/bin/python3 -c "import openpyxl" 2>/dev/null || { echo "SKIP: python3-openpyxl is not installed"; exit 77; }
e2e_copy_root

# The inventory: management groups (HOS, area, stock now), their species
# (name, trees, stock, share, conifer 1/0) and diameter classes (class,
# text, trees, stock); strata with plots and trees, and customer records.
python3 - "$work" <<'PY' || fail "cannot write the inventory"
import sys, os
work = sys.argv[1]
groups = [("3", 12.5, 900), ("11", 2.25, 100), ("5", 4.0, 50), ("7", 1.5, 20)]
species = {
    "3": [("SM", "smrk", 12, 300, 60, 1), ("BK", "buk", 8, 200, 40, 0), ("MD", "modřín", 3, 41, 5, 1)],
    "11": [("SM", "smrk", 4, 50, 70, 1), ("DB", "dub", 2, 27, 30, 0)],
    "5": [("BO", "borovice", 9, 120, 100, 1)],
    "7": [("JV", "javor", 1, 13, 100, 0), ("JD", "jedle", 2, 8, 0, 1)],
}
classes = {
    "3": [(4, "12-16", 20, 7), (5, "16-20", 14, 11), (6, "20-24", 9, 13)],
    "11": [(3, "8-12", 30, 2)],
    "5": [],
    "7": [(7, "24-28", 2, 5), (8, "28-32", 1, 4)],
}
xml = ['<?xml version="1.0" encoding="UTF-8"?>', "<DATAISLH>"]
xml.append('<VS Stratum="S" STRATUM="S1" STRATUM_POPIS="smrkové"/>')
xml.append('<IP LOKALITA="1" HOS="03" POZ_LES="100"/>')
xml.append('<VZ KMEN="1" DR_ZKR="SM" PAREZ="100" TO_MODV_BK="0.52"/>')
xml.append('<VZ KMEN="2" DR_ZKR="BK" PAREZ="100" TO_MODV_BK="0.75"/>')
xml.append('<IP LOKALITA="2" HOS="11" POZ_LES="100"/>')
xml.append('<VZ KMEN="3" DR_ZKR="DB" PAREZ="0" TO_MODV_BK="0.40"/>')
sql = ["create table hos(ord integer, hos text, hos_v real, inv_zas_souc_cel integer);",
       "create table drh(hos text, ord integer, zkr text, naz text, km integer, zas integer, zast integer, jehl integer);",
       "create table tlt(hos text, ord integer, tlt integer, txt text, km integer, zas integer);"]
for i, (hos, area, stock) in enumerate(groups):
    xml.append(f'<HOS HOS="{hos}" HOS_V="{area}" INV_ZAS_SOUC_CEL="{stock}"/>')
    sql.append(f"insert into hos values({i}, '{hos}', {area}, {stock});")
    for j, (t, text, km, zas) in enumerate(classes[hos]):
        xml.append(f'<TLT TLT="{t}" TLT_TEXT="{text}" TLT_KM_POC="{km}" TLT_ZAS="{zas}"/>')
        sql.append(f"insert into tlt values('{hos}', {j}, {t}, '{text}', {km}, {zas});")
    for j, (zkr, naz, km, zas, zast, jehl) in enumerate(species[hos]):
        xml.append(f'<DRH DRH_ZKR="{zkr}" DRH_NAZ="{naz}" DRH_KM_POC="{km}" DRH_ZAS="{zas}" DRH_ZAST="{zast}"/>')
        sql.append(f"insert into drh values('{hos}', {j}, '{zkr}', '{naz}', {km}, {zas}, {zast}, {jehl});")
xml.append("</DATAISLH>")
with open(os.path.join(work, "pil.xml"), "w", encoding="utf-8") as f:
    f.write("\n".join(xml) + "\n")
with open(os.path.join(work, "pil.sql"), "w", encoding="utf-8") as f:
    f.write("\n".join(sql) + "\n")
with open(os.path.join(work, "norvak.xml"), "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<DATAISLH>\n'
            '<RECORD LAYER="hranice" TYPE="linie" LEVEL="2"/>\n<RECORD LAYER="body" TYPE="bod"/>\n</DATAISLH>\n')
PY
db="$work/pil.s3db"
sqlite3 "$db" <"$work/pil.sql" || fail "sqlite3 cannot load the inventory's rows"
q() { sqlite3 -separator '|' "$db" "$1" || fail "sqlite3: $1"; }

cat >"$work/steps.txt" <<STEPS
klik ButUpravLHC
snimek $work/fieldinventory.png
klik Button22
soubory $root/vypocty *.xlsx
klik Button24
klik Button23
konec
STEPS
printf 'vstup %s\nvstup %s\nvstup %s\n' "$work/pil.xml" "$work/pil.xml" "$work/norvak.xml" >"$work/answers.txt"
e2e_run
out="$root/vypocty"
grep -q "CHYBA" "$work/log.txt" && fail "the commands reported an error"
[ "$(grep -c '^zpráva:  tisk pil hotov$' "$work/log.txt")" = 2 ] || fail "not two messages \" tisk pil hotov\""
grep -q '^zpráva:  NORVAK pil hotov$' "$work/log.txt" || fail "no message \" NORVAK pil hotov\""
grep -q "^soubor: .* -> $work/norvak.xml" "$work/log.txt" || fail "the national-park file was not asked for"
[ -s "$work/fieldinventory.png" ] || fail "no picture of the unit list"
n=$(png colours "$work/fieldinventory.png") || fail "cannot read fieldinventory.png"
[ "$n" -ge 8 ] || fail "the picture of the unit list has $n colours"
[ -n "${DX_PICTURES_DIR:-}" ] && cp "$work/fieldinventory.png" "$DX_PICTURES_DIR/"

# cells FILE: every non-empty cell of the sheet "List1" as "row col value",
# numbers written as texts read as numbers with two decimals.
cells() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["List1"]
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if v is None or str(v).strip() == "":
            continue
        s = str(v).strip()
        try:
            s = "%.2f" % float(s)
        except ValueError:
            pass
        print(c.row, c.column, s)
PY
}
# expect FILE: the cells of the workbook that stdin names ("row col value")
# are in it, each with that value (run in this shell, so that a failure
# ends the test).
expect() {
  local file=$1 have
  [ -f "$file" ] || fail "no workbook $file"
  have=$(cells "$file") || fail "openpyxl cannot read $file"
  local n=0
  while read -r r c v; do
    [ -z "$r" ] && continue
    n=$((n + 1))
    grep -qxF "$r $c $v" <<<"$have" || fail "$(basename "$file"): cell ($r, $c) is not $v: $(grep "^$r $c " <<<"$have")"
  done
  [ $n -gt 0 ] || fail "sqlite3 gave no cells to compare with $(basename "$file")"
}
# num: the value of each "row col value" line with two decimals when it is
# a number.
num() { awk '{ v = $3; for (i = 4; i <= NF; i++) v = v " " $i; if (v ~ /^-?[0-9.]+$/) v = sprintf("%.2f", v); print $1, $2, v }'; }

check_reports() {
  local hos
  for hos in $(q "select hos from hos order by ord"); do
    # Diameter classes and species of the group.
    expect "$out/3ePilTloustTrid$hos.xlsx" < <(
      q "select 5, 6, '$hos'
         union all select 13 + ord, 2, tlt from tlt where hos = '$hos'
         union all select 13 + ord, 3, txt from tlt where hos = '$hos'
         union all select 13 + ord, 4, km from tlt where hos = '$hos'
         union all select 13 + ord, 5, zas from tlt where hos = '$hos'" | tr '|' ' ' | num)
    expect "$out/3dPilDreviny$hos.xlsx" < <(
      q "select 5, 5, '$hos'
         union all select 13 + ord, 2, naz from drh where hos = '$hos'
         union all select 13 + ord, 3, km from drh where hos = '$hos'
         union all select 13 + ord, 4, zas from drh where hos = '$hos'
         union all select 13 + ord, 5, zast from drh where hos = '$hos'
         union all select 50, 4, total(zas * jehl) from drh where hos = '$hos'
         union all select 51, 4, total(zas * (1 - jehl)) from drh where hos = '$hos'
         union all select 52, 4, total(zas) from drh where hos = '$hos'" | tr '|' ' ' | num)
  done
  # The groups: code, category, area, conifer, broadleaved and total stock.
  local cat="case when cast(h.hos as integer) in (3, 5) then '32f' when cast(h.hos as integer) = 11 then '21a' else '32d' end"
  local sums="(select total(zas * jehl) from drh d where d.hos = h.hos) as jehl,
              (select total(zas * (1 - jehl)) from drh d where d.hos = h.hos) as list"
  expect "$out/4bHospSkup.xlsx" < <(
    q "select 11 + ord, 2, hos from hos h
       union all select 11 + ord, 3, $cat from hos h
       union all select 11 + ord, 4, hos_v from hos h
       union all select 11 + ord, 5, jehl from (select ord, $sums from hos h)
       union all select 11 + ord, 6, list from (select ord, $sums from hos h)
       union all select 11 + ord, 7, jehl + list from (select ord, $sums from hos h)" | tr '|' ' ' | num)
  # The categories: commercial (below 20), protection (20 to 29), special
  # purpose (30 and above), by the number of the group's category code.
  local n="case when cast(h.hos as integer) = 11 then 21 else 32 end"
  expect "$out/5KtgTvar.xlsx" < <(
    q "with g as (select h.*, $n as n, $sums from hos h),
            k(r, lo, hi) as (values (13, 0, 19), (14, 20, 29), (15, 30, 99))
       select r, 3, (select total(hos_v) from g where n between lo and hi) from k
       union all select r, 4, (select total(jehl) from g where n between lo and hi) from k
       union all select r, 5, (select total(list) from g where n between lo and hi) from k
       union all select r, 6, (select total(inv_zas_souc_cel) from g where n between lo and hi) from k" \
      | tr '|' ' ' | num)
}
check_reports
files=$(sed -n 's/^soubory \*\.xlsx: //p' "$work/log.txt")
groups=$(q "select count(*) from hos")
[ "$(tr '|' '\n' <<<"$files" | grep -c '\.xlsx')" = $((2 * groups + 2 + 1)) ] \
  || fail "vypocty after the first run holds: $files"

# The second run gives the same workbooks.
for f in "$out"/*.xlsx; do cells "$f" >"$f.first.txt"; done
cat >"$work/steps.txt" <<STEPS
klik ButUpravLHC
klik Button22
konec
STEPS
printf 'vstup %s\n' "$work/pil.xml" >"$work/answers.txt"
e2e_run
for f in "$out"/*.xlsx; do
  [ "$(basename "$f")" = zzz.xlsx ] && continue
  diff <(cells "$f") "$f.first.txt" >/dev/null || fail "$(basename "$f") differs after a second run"
done
check_reports
echo "OK: the field inventory read from the unit list's commands, its $((2 * groups + 2)) workbooks' numbers as sqlite3 sums them, the same after a second run, picture $work/fieldinventory.png"

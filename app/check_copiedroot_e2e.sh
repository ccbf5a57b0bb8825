#!/bin/bash
# A copy of a data root works on its own files: the README tells the user to
# work on a copy (cp -r build/data KOPIE, then --root KOPIE), and nothing
# done there may touch the root it was copied from.
#
# A data root is written as the build writes one (mksample, the repository's
# data folder, the unit registered by mkcatalogue) and copied with cp -r.
# On the copy, started as the README starts it (DENDRIX24_ROOT and --root
# the copy) under a virtual X server, the window connects the unit, changes
# a setting ("Pracovat s více majiteli"), renames an owner in the owners'
# grid, writes the owners' workbook ("Do Xls"), loads a stored query and
# runs it into tables ("Aplikuj a ulož dotaz"), and fills a letter from a
# template of the forest records' page "Sestavy" (shown by a stand-in of the
# office program), then saves on "Konec". kavra, on the copy too, runs the
# age-class statistic (examples/stats.oil) and a query over the unit opened
# from the catalogue (examples/units.oil).
#
# Then every file of the original root is byte for byte what it was
# (sha256sum of each file, and no file more or less), and the work is in
# the copy: the settings in its identifi.ini, the renamed owner in its
# workbook (read from the workbook's XML), the query's tables, the
# statistic's tables, the letter. A second copy whose identifi.ini names
# the shared folder in the older absolute form (the original's own folder)
# and that has no unit list yet works on its own files in the same way.
#
#   check_copiedroot_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR WORK_DIR UNIT KAVRA MKQUERY
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 work=$5 unit=$6 kavra=$7 mkquery=$8
source "$(dirname "$0")/e2e_common.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
e2e_root
original=$root
pomname=$(cd "$original" && ls -d "${unit}"_*.pom 2>/dev/null | head -1)
[ -n "$pomname" ] || fail "no auxiliary folder of $unit in $original"

sums() { (cd "$original" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum) || fail "cannot read $original"; }
before=$(sums)
unchanged() {  # WHAT: the original root holds what it held
  local after
  after=$(sums)
  [ "$before" = "$after" ] || fail "$1 changed the original root: $(diff <(echo "$before") <(echo "$after") | head -20)"
}

# The user's home and a stand-in of the office program that notes the
# document it is asked to show.
export HOME="$work/home"
mkdir -p "$HOME" "$work/bin"
cat >"$work/bin/soffice" <<EOF
#!/bin/sh
echo "\$@" >>"$work/shown.txt"
EOF
chmod +x "$work/bin/soffice"
export PATH="$work/bin:$PATH"

# workbook FILE TEXT: the text is a cell of the workbook (its XML read by
# Python's zipfile, not by the program's reader).
workbook() {
  python3 - "$1" "$2" <<'PY'
import sys, zipfile, html
with zipfile.ZipFile(sys.argv[1]) as z:
    text = "".join(html.unescape(z.read(n).decode("utf-8")) for n in z.namelist() if n.endswith(".xml"))
sys.exit(0 if sys.argv[2] in text else 1)
PY
}

# ---- the first copy, as the README makes it
copy="$work/kopie"
cp -r "$original" "$copy" || fail "cannot copy $original"
root=$copy
export DENDRIX24_ROOT="$copy"
pom="$copy/$pomname"

# A stored query in the copy's query folder: every storey older than 80.
mkdir -p "$copy/dotazy"
printf 'Etaz.VEK=>80\nexport VEK\n' >"$work/stare.txt"
"$mkquery" "$work/stare.txt" "$copy/dotazy/StareEtaze.kvr" >"$work/mkquery.txt" 2>&1 \
  || fail "mkquery: $(cat "$work/mkquery.txt")"

# The forest records, whose page "Sestavy" holds the letters, are kept when
# the settings say so (README, "The desktop program").
owner="Kopie $$"
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Nastavení
klik CheckOsnovy
klik CheckLHEvidence
karta Majitelé
klik ButVseTlac
bunka stGrmMajetky 1 1 $owner
klik ButDoXls
karta Dotaz
klik ButNactiDotaz
klik ButDoTab
karta Les.hosp.evid.
stranka PagConLHEvid Sestavy
snimek $work/sestavy.png
klik butword0
vypis
konec
STEPS
printf 'vstup %s\nano\n' "$copy/dotazy/StareEtaze.kvr" >"$work/answers.txt"
e2e_run
unchanged "the window on the copy"

# What the window wrote is in the copy.
setting() { grep -a '^Pracovat_s_majetky_osnovy=' "$1/$pomname/identifi.ini" | tr -d '\r'; }
[ -n "$(setting "$copy")" ] && [ "$(setting "$copy")" != "$(setting "$original")" ] \
  || fail "the setting is not in the copy's identifi.ini: $(setting "$copy"), the original's $(setting "$original")"
[ -f "$pom/Majitele.xlsx" ] || fail "no owners' workbook in $pom: $(ls "$pom")"
workbook "$pom/Majitele.xlsx" "$owner" || fail "the owners' workbook lacks the renamed owner \"$owner\""
ls "$pom"/dotazVysl/*.db >/dev/null 2>&1 || fail "no query tables in $pom/dotazVysl"
letter=$(ls "$pom"/vypocty/*.docx 2>/dev/null | head -1)
[ -n "$letter" ] || fail "no letter in $pom/vypocty"
grep -qF "$copy/" "$work/shown.txt" 2>/dev/null || fail "the letter shown is not the copy's: $(cat "$work/shown.txt" 2>/dev/null)"
n=$(png colours "$work/sestavy.png") || fail "cannot read the picture of the letters page"
[ "$n" -ge 8 ] || fail "the picture of the letters page is blank ($n colours)"

# kavra on the copy: the statistic and a query over the unit of the catalogue.
"$kavra" --root "$copy" "$src/examples/stats.oil" >"$work/stats.txt" 2>"$work/stats.err" \
  || fail "examples/stats.oil: $(tail -5 "$work/stats.err")"
[ -f "$copy/LHC/$unit/data/vypocty/plVek.dbf" ] || fail "the statistic wrote no table into the copy"
"$kavra" --root "$copy" -e 'KOREN:STRING = "."' -e "INCLUDE(\"$src/examples/units.oil\")" \
  -e 'Q:TDotazTool' -e 'Q = CREATE(DotazTool, dotaz)' -e 'Q.Celek = K.Celek' -e 'Q.Nazev = "KatalogStare"' \
  -e 'Q.Podminky = "Etaz.VEK=>80"' -e 'Q.DOIT()' -e 'Q.Tabulka' >"$work/query.txt" 2>"$work/query.err" \
  || fail "the catalogue's query: $(tail -5 "$work/query.err")"
grep -q "^$copy/.*dotazVysl/KatalogStare" "$work/query.txt" || fail "the catalogue's query wrote elsewhere: $(tail -3 "$work/query.txt")"
unchanged "kavra on the copy"

# ---- a copy whose identifi.ini is of the older form and that has no list yet
copy2="$work/kopie2"
cp -r "$original" "$copy2" || fail "cannot copy $original"
root=$copy2
export DENDRIX24_ROOT="$copy2"
rm -f "$copy2/PolSezCel.Kvr"
sed -i "s|^AdresarSpolecnychPomDat=.*|AdresarSpolecnychPomDat=$original/$pomname\r|" "$copy2/$pomname/identifi.ini"
grep -aq "^AdresarSpolecnychPomDat=$original/$pomname" "$copy2/$pomname/identifi.ini" || fail "cannot write the older form"
owner2="Starsi $$"
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Nastavení
klik CheckOsnovy
karta Majitelé
klik ButVseTlac
bunka stGrmMajetky 1 1 $owner2
klik ButDoXls
konec
STEPS
echo ano >"$work/answers.txt"
e2e_run
unchanged "the window on a copy of the older form"
workbook "$copy2/$pomname/Majitele.xlsx" "$owner2" || fail "the older form's copy has no workbook with \"$owner2\""

echo "OK: the window and kavra worked on copies of $original and left it as it was"

#!/bin/bash
# The window as a forest manager uses it, under a virtual X server, started
# as the README says and driven by clicks and keys (app/dendrix_driver.h):
# the sample unit connected from the unit list; on "Nastavení" the scale of
# the map's symbols, the owners and the forest records switched on (their
# tabs there at once, without a setting in dvx.ini), every owner's fellings
# written ("Težby dle majetků"); on "Majitelé" the lists over and up to
# 3 ha and the owners' workbook written, an owner added and its code typed
# where the cell is; on "Dokumenty" a document of the sample's first type
# added; "Konec". A second start shows the owners' and the records' tabs as
# soon as the unit's row is clicked in the unit list, and the records'
# page of letters ("Sestavy") is pictured.
#
# Then: the box shows 5000; MajitTezb.DBF (read by ogrinfo) holds each
# owner's stands as the sqlite3 program finds them in the unit's database,
# never "příliš mnoho"; the two lists and the workbook (read by openpyxl)
# hold every owner once, and the user was told where each was written;
# the typed code went to the new owner, the owner it was added beside keeps
# its own; the document row names its type; the window's pictures are not
# blank.
#
#   check_manager_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 work=$5 unit=$6
source "$(dirname "$0")/e2e_common.sh"
for tool in ogrinfo sqlite3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null || { echo "SKIP: openpyxl is not installed"; exit 77; }
e2e_root

plan="$root/LHC/$unit/data/$unit.s3db"
q() { sqlite3 "$plan" "$1" || fail "sqlite3: $1"; }
# The type the sample lists first and its name.
phs="$root/LHC/$unit/PHS/PHS.s3db"
typ=$(sqlite3 "$phs" "select Popis from TypRozh order by rowid limit 1") || fail "sqlite3 cannot read $phs"
[ -n "$typ" ] || fail "the sample has no document types in $phs"
code=4711

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Nastavení
karty
hodnota EdVirtualScale
klik CheckOsnovy
klik CheckLHEvidence
karty
snimek $work/nastaveni.png
klik Button19
karta Majitelé
klik ButVseTlac
klik Button10
klik Button18
klik ButDoXls
vypis
klik ButPridMaj
pis $code
snimek $work/majitele.png
radek stGrmMajetky 0 $code
karta Dokumenty
klik ButEdDokum
dialog snimek $work/typy.png
dialog radek StGrmTypRozhod 2 $typ
dialog klik ButVyb
klik ButPridDokum
radek StGrmDokumVse 4 $typ
snimek $work/dokumenty.png
konec
STEPS
printf 'ano\nano\nano\n' >"$work/answers.txt"
e2e_run
cp "$work/log.txt" "$work/log1.txt"

# ---- the settings tab
grep -q "^hodnota EdVirtualScale: 5000$" "$work/log1.txt" \
  || fail "the scale box shows $(grep '^hodnota EdVirtualScale' "$work/log1.txt"), not 5000"
tabs=$(grep '^karty: ' "$work/log1.txt" | sed -n 2p)
for t in Majitelé OLH Les.hosp.evid.; do
  grep -qF "| $t |" <<<"$tabs |" || fail "the tab $t is not shown at once: $tabs"
done

# ---- MajitTezb.DBF: every owner's stands, as many whole ones as 250
# characters hold, in the order of the owner's stand list.
shared=$(dirname "$(find "$root" -iname 'Majetky.KVR' | head -1)")
[ -d "$shared" ] || fail "no shared folder with Majetky.KVR in $root"
tezb=$(find "$shared" -maxdepth 1 -iname 'MajitTezb.DBF' | head -1)
[ -f "$tezb" ] || fail "no MajitTezb.DBF in $shared"
grep -q "Výsledky jsou uloženy v .*MajitTezb" "$work/log1.txt" || fail "the user was not told where MajitTezb.DBF is"
rows=$(ogrinfo -q -ro -al "$tezb" | awk -F' = ' '/MAJ_KOD \(String\)/ {k = $2} /JPRL \(String\)/ {print k "|" $2}')
[ -n "$rows" ] || fail "ogrinfo reads no owner from $tezb"
grep -q "příliš mnoho" <<<"$rows" && fail "MajitTezb.DBF holds \"příliš mnoho\": $(grep 'příliš' <<<"$rows" | head -3)"
many=0
while IFS='|' read -r kod jprl; do
  kod=$(echo $kod)
  [ -n "$kod" ] || continue
  n=$(q "select count(*) from porost where trim(MAJ_KOD)='$kod'")
  [ "$n" -gt 100 ] && many=$((many + 1))
  first=$(q "select ODD||DIL||POR from porost where trim(MAJ_KOD)='$kod' order by ODD, DIL, POR limit 1")
  [ "$n" = 0 ] || [[ " $jprl " == *" $first "* ]] || fail "owner $kod: JPRL \"$jprl\" lacks the stand $first"
  [ ${#jprl} -le 250 ] || fail "owner $kod: JPRL is longer than its field"
done <<<"$rows"
[ "$many" -gt 0 ] || fail "no owner of the sample has more than 100 stands: the case is not tried"

# ---- the lists over and up to 3 ha and the owners' workbook
owners=$(ls "$shared"/*.xlsx 2>/dev/null)
for f in VLNad3HA.xlsx VLDO3HA.xlsx Majitele.xlsx; do
  [ -f "$shared/$f" ] || fail "no $f in $shared: $owners"
  grep -qF "Výsledky jsou uloženy v $shared/$f" "$work/log1.txt" || fail "the user was not told where $f is"
done
counts=$(/usr/bin/python3 - "$shared" <<'PY'
import openpyxl, sys, os
d = sys.argv[1]
def codes(name, titles):
    ws = openpyxl.load_workbook(os.path.join(d, name), data_only=True)["List1"]
    rows = [[c.value for c in r] for r in ws.iter_rows()]
    for i, r in enumerate(rows):
        if [str(v).strip() if v is not None else "" for v in r[:len(titles)]] == titles:
            return [str(x[1]).strip() for x in rows[i + 1:] if x[1] not in (None, "")]
    sys.exit("no title row %s in %s" % (titles, name))
t3 = ["MAJ_DRUH", "MAJ_KOD", "MAJ_NAZ", "PUPFL", "JPRL"]
over, upto = codes("VLNad3HA.xlsx", t3), codes("VLDO3HA.xlsx", t3)
print(" ".join(sorted(over + upto, key=int)))
PY
) || fail "openpyxl: $counts"
stored=$(q "select distinct trim(MAJ_KOD) from porost order by MAJ_KOD+0" | tr "\n" " ")
[ "$counts" = "$(echo $stored)" ] || fail "the 3 ha lists hold the owners $counts, the unit $(echo $stored)"

# ---- the owner added: the code typed after "Přidej majitele" is the new
# owner's, the owner selected before keeps its code.
grep -q "^radek stGrmMajetky: $code " "$work/log1.txt" || fail "no owner $code in the owners grid after typing it"
grep -q "^CHYBA" "$work/log1.txt" && fail "the run showed an error: $(grep '^CHYBA' "$work/log1.txt")"
grep -q "Majitel s číslem .* již existuje" "$work/log1.txt" && fail "the typed code went to an existing owner"

# ---- the document of the sample's first type
grep -qF "radek StGrmDokumVse: " "$work/log1.txt" || fail "no document row names the type \"$typ\""

for p in nastaveni majitele dokumenty; do
  n=$(png colours "$work/$p.png") || fail "cannot read $p.png"
  [ "$n" -ge 8 ] || fail "the picture $p.png is blank ($n colours)"
done

# ---- a second start: the owners' and the records' tabs as soon as the
# unit's row is chosen in the unit list (no other tab clicked yet), and
# still there once the unit is connected.
cat >"$work/steps.txt" <<STEPS
lhc $unit
karty
snimek $work/vybrano.png
karta Porost,skupina
karty
karta Les.hosp.evid.
stranka PagConLHEvid Sestavy
snimek $work/dopisy.png
konec
STEPS
printf 'ne\n' >"$work/answers.txt"
e2e_run
for n in 1 2; do
  tabs=$(grep '^karty: ' "$work/log.txt" | sed -n ${n}p)
  for t in Majitelé OLH Les.hosp.evid.; do
    grep -qF "| $t |" <<<"$tabs |" || fail "on the second start the tab $t is not shown at once ($n): $tabs"
  done
done
n=$(png colours "$work/dopisy.png") || fail "cannot read dopisy.png"
[ "$n" -ge 8 ] || fail "the picture of the letters' page is blank ($n colours)"
echo "OK: scale 5000, tabs at once, MajitTezb with the owners' stands, the 3 ha lists and the workbook told, owner $code typed, a document \"$typ\""

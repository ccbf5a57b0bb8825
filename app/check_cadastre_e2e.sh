#!/bin/bash
# The cadastral maps in the desktop program's map tab under a virtual X
# server, started as the README starts it on a copy of the data root the
# build writes, driven as a person would (app/dendrix_driver.h), on the
# sample unit: "Parcely" checked, "Výběr parcely" picked and a click into
# the unit's largest stand group that lies in a cadastral area and has an
# owner (by the unit's database, sqlite3): the map has no cadastral map
# yet, and the side panel shows no parcel. Then the parcels' "Nastav": the
# setup lists the cadastral areas the build registered, none checked; the
# stand group's area is checked and confirmed; the same click with
# "Výběr parcely" now finds the parcel made of the stand group, and the
# side panel, which names the parcel under the pointer as it moves there,
# shows its cadastral area and its number (the compartment, "/" and
# the owner's code, as the build's parcel model of the owners numbers
# it), which it did not before. The setup's window and the map with the
# picked parcel are pictured.
#
#   check_cadastre_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"
command -v sqlite3 >/dev/null || { echo "SKIP: sqlite3 is not installed"; exit 77; }

e2e_copy_root
db="$root/LHC/$unit/data/$unit.s3db"
[ -s "$db" ] || fail "no database $db"

# The stand groups with a cadastral area and an owner, largest first.
sqlite3 -separator ' ' "$db" "select trim(o.ODD), trim(d.DIL), trim(p.POR), trim(s.PSK), s.KU_KOD,
  cast(trim(p.MAJ_KOD) as integer)
  from ps s join porost p on s.VAZBA = p.ID join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID
  where s.KU_KOD > 0 and trim(coalesce(p.MAJ_KOD, '')) <> ''
  order by s.PSK_P desc limit 60" >"$work/groups.txt" || fail "cannot read the stand groups of $db"
[ -s "$work/groups.txt" ] || fail "the unit has no stand group in a cadastral area with an owner"

# First run: where those stand groups lie in the map's first view.
{
  echo "lhc $unit"
  echo "karta Mapa"
  echo "vypis"
  awk '{print "bod " $1 " " $2 " " $3 " " $4}' "$work/groups.txt"
  echo "konec"
} >"$work/steps.txt"
printf 'ne\n' >"$work/answers.txt"
e2e_run
mv "$work/log.txt" "$work/log1.txt"
read -r _ _ mx my mw mh < <(grep "^obraz mapy: " "$work/log1.txt" | tail -1)
[ -n "${mh:-}" ] || fail "the log does not say where the map's image lies"
inview=$(grep "^bod " "$work/log1.txt" | grep -v "není" | sed 's/^bod \([^:]*\): \(.*\)$/\1 \2/' \
  | awk -v mx="$mx" -v my="$my" -v mw="$mw" -v mh="$mh" \
    '$5 > mx + 30 && $5 < mx + mw - 30 && $6 > my + 30 && $6 < my + mh - 30 {print $1 " " $2 " " $3 " " $4}' \
  | head -1)
[ -n "$inview" ] || fail "no stand group of a cadastral area in the map's view"
read -r odd dil por psk ku maj < <(awk -v g="$inview" '$1 " " $2 " " $3 " " $4 == g' "$work/groups.txt" | head -1)
[ -n "${maj:-}" ] || fail "the stand group $inview is not among those read"
expected_par=$odd
[ "$maj" != 0 ] && expected_par="$odd/$maj"
ls "$root"/PROJEKTY/KATASTR_"$ku".kvr "$root"/Project/KATASTR_"$ku".kvr >/dev/null 2>&1 \
  || fail "the build wrote no cadastral map of the area $ku"

# Second run: the parcel pick before and after the cadastre is loaded.
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
klik cb_Parcely
klik b_SelectPar
mys $odd $dil $por $psk 6 6
mapa $odd $dil $por $psk
hodnota l_KU
hodnota l_PAR
dialog snimek $work/katastry.png
dialog polozka Seznam $ku ano
dialog klik b_OK
klik b_ParcelySetup
klik b_SelectPar
mys $odd $dil $por $psk 6 6
mapa $odd $dil $por $psk
hodnota l_KU
hodnota l_PAR
snimek $work/parcela.png
konec
STEPS
printf 'ne\nne\n' >"$work/answers.txt"
e2e_run
log=$work/log.txt

grep -q "^karta: Mapa" "$log" || fail "the map tab was not open"
grep -q "mapa nezobrazena" "$log" && fail "the map tab shows no map: $(grep 'mapa nezobrazena' "$log")"
grep -q "^okno: Nastavení katastrů" "$log" || fail "the cadastres' setup did not open: $(grep '^okno' "$log")"
grep -q "^polozka Seznam: $ku ano" "$log" || fail "the area $ku was not checked in the setup"
before_ku=$(sed -n 's/^hodnota l_KU: //p' "$log" | sed -n 1p)
before_par=$(sed -n 's/^hodnota l_PAR: //p' "$log" | sed -n 1p)
after_ku=$(sed -n 's/^hodnota l_KU: //p' "$log" | sed -n 2p)
after_par=$(sed -n 's/^hodnota l_PAR: //p' "$log" | sed -n 2p)
[ "$after_ku" = "$ku" ] || fail "after loading the side panel shows the cadastral area '$after_ku', not $ku"
[ "$after_par" = "$expected_par" ] || fail "after loading the side panel shows the parcel '$after_par', not $expected_par"
[ "$before_ku" != "$ku" ] || fail "the side panel showed the area $ku before its map was loaded"
[ "$before_par" != "$expected_par" ] || fail "the side panel showed the parcel before its map was loaded"
for p in katastry parcela; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
grep -q "^mapa: $unit .* chyba 0$" "$log" || fail "the map did not find the unit without an error"
grep -q "^\(zpráva\|CHYBA\)" "$log" && fail "the program said: $(grep "^\(zpráva\|CHYBA\)" "$log" | head -3)"
echo "OK: the cadastral area $ku loaded through the setup, the parcel $expected_par picked"

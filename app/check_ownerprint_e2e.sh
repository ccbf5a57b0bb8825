#!/bin/bash
# An owner's extract printed by the desktop program under a virtual X
# server, as a person prints it (app/dendrix_driver.h): the sample unit is
# connected from the unit list and set to work with several owners on the
# settings tab ("Pracovat s více majiteli"); on the owners tab the owner's
# row is clicked and "Hromadný tisk" pressed; in its dialog one extract is
# asked for into "PDF" files, and the folder for them is answered; then on
# "Porost,skupina" the current stand group's page is printed ("Tisk porostu")
# into the PDF file answered in the print dialog, numbered 1. The
# owner's area table, management book and handover protocol come out as
# three PDF files named by the owner's code.
#
# Then, read by pdftotext and pdfinfo: each file holds its form's fixed
# texts and the owner's number; the area table a total row for each of the
# owner's compartments with the stand land, the land for forest functions
# and the land outside them that the sqlite3 program sums over the unit's
# database; the book the owner's stands in order, each on sheets of its own
# headed by its codes, the pages numbered on from 2; the protocol one page with the
# plan's validity, the owner's areas, cadastral territories and management
# sets as sqlite3 finds them. Printing changes none of the unit's files
# (checksums before and after, the book's PHS.ini among them). Every word
# of every page lies inside the printable area and over no other word, no
# page is empty, and a rendered page of each file (pdftoppm) is not blank.
#
# With DX_PICTURES_DIR set the rendered protocol is copied there as
# owner-extract.png (the README's):
#   DX_PICTURES_DIR=$PWD/../docs ctest -R OwnerPrintEndToEnd      (in build*/)
#
#   check_ownerprint_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 work=$5 unit=$6
source "$(dirname "$0")/e2e_common.sh"
for tool in pdftotext pdfinfo pdftoppm sqlite3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
e2e_root

pom=$(ls -d "$root/${unit}"_*.pom 2>/dev/null | head -1)
[ -f "$pom/identifi.ini" ] || fail "no description folder of $unit in $root"

# The owner: of those with stands in two compartments or more, with
# non-forest land and land outside PUPFL, the one with the fewest stands.
plan="$root/LHC/$unit/data/$unit.s3db"
has() { echo "exists (select 1 from $1 x join porost q on q.ODD=x.ODD and q.DIL=x.DIL and q.POR=x.POR
  where trim(q.MAJ_KOD)=trim(p.MAJ_KOD))"; }
owner=$(sqlite3 "$plan" "select trim(p.MAJ_KOD) from porost p where $(has bezlesi) and $(has ost_poz)
  group by trim(p.MAJ_KOD) having count(distinct p.ODD) >= 2 order by count(*), 1 limit 1") \
  || fail "sqlite3 cannot read $plan"
[ -n "$owner" ] || fail "no owner in $plan with non-forest land and land outside PUPFL"
q() { sqlite3 "$plan" "$1" || fail "sqlite3: $1"; }
# The program prints numbers with the decimal point of the locale: the
# run's locale is fixed, so hectares read 12.50.
export LC_ALL=C.UTF-8
ha() { awk '{printf "%.2f\n", $1}'; }

# The files of the unit before the run: its data and book folders and its
# description folder, byte by byte; the plan database by its content
# (tables, rows, views; not the link indexes that connecting a unit adds
# for its reader); the description's settings but those the run switches
# (the owners) or that the settings and map tabs keep of their own controls
# when they are left (contour lines, barked volumes). The side files that
# connecting the unit and leaving the owners tab write by their own rule
# (the compartment list "OddSezn.KVR", the owner list "Majetky.KVR" and its
# backups) and the unit list that keeps the settings are no print's.
sums() {
  (cd "$root" && find "LHC/$unit" "${pom#"$root/"}" -type f ! -name "$unit.s3db" ! -name identifi.ini \
    ! -name 'Majetky*.KVR' ! -name OddSezn.KVR | sort | xargs sha256sum) || fail "cannot read the unit's files"
  sqlite3 "$plan" .dump | grep -v '^CREATE INDEX "dx_link_' | sha256sum | sed "s|-\$|$unit.s3db content|"
  grep -av '^\(Pracovat_s_majetky_osnovy\|ZobrazovatVrstevnice\|Zobrazovat_Odkornene\)=' "$pom/identifi.ini"
}
before=$(sums)

out="$work/tisk"
mkdir -p "$out"
# "Hromadný tisk" stands on the owners tab only while owner editing is on
# ("Editaci povolit").
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Nastavení
klik CheckOsnovy
karta Majitelé
radek stGrmMajetky 0 $owner
klik ButVseTlac
snimek $work/majitele.png
dialog text Edit1 1
dialog volba ButKonc PDF
dialog snimek $work/hromadny.png
dialog klik ButANO
klik ButHromTisk
vypis
karta Porost,skupina
klik ButTiskPor
konec
STEPS
# The folder for the files; the PDF file of the stand group's page in the
# print dialog; at the end, "ne" to saving the changes.
standpdf="$work/porost.pdf"
printf 'vstup %s\nvstup %s\nne\n' "$out" "$standpdf" >"$work/answers.txt"

e2e_run

grep -q "^radek stGrmMajetky: $owner " "$work/log.txt" || fail "the owner $owner was not picked in the owners grid"
grep -q "^okno: Homadný tisk separátů" "$work/log.txt" || fail "the bulk print's dialog did not open"

# The unit's files as they were.
after=$(sums)
[ "$before" = "$after" ] || fail "the run changed the unit's files: $(diff <(echo "$before") <(echo "$after"))"

# ---- the page of the stand group printed from "Porost,skupina": one
# sheet numbered 1 (not 0), the user told it was printed.
[ -s "$standpdf" ] || fail "the stand group's page was not printed into $standpdf"
grep -q "Vytištěno" "$work/log.txt" || fail "the user was not told that the stand group's page was printed"
[ "$(pdfinfo "$standpdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "the stand group's print is not one page"
snum=$(pdftotext -layout -enc UTF-8 "$standpdf" - | grep -o "Strana: *[0-9]*" | sed 's/Strana: *//')
[ "$snum" = 1 ] || fail "the stand group's page is numbered \"$snum\", not 1"

table="$out/${owner}Ploch.PDF" book="$out/${owner}Hosp.PDF" protocol="$out/${owner}Prot.PDF"
for f in "$table" "$book" "$protocol"; do [ -s "$f" ] || fail "no file $f: $(ls "$out")"; done
[ "$(ls "$out" | wc -l)" = 3 ] || fail "the folder holds more than the three files: $(ls "$out")"
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
# One line of blanks made one blank, for texts that the page spaces out.
flat() { tr -s ' \n' '  '; }

# ---- the area table (its rows in drawing order: pdftotext -raw)
t=$(pdftotext -raw -enc UTF-8 "$table" -) || fail "pdftotext cannot read $table"
for s in "A. Přehledné sestavení ploch a výměr dle základních jednotek rozdělení lesa" \
  "Katastrální území" "Porostní půda ( ha )" "Bezlesí ( ha ) Jiné pozemky ( ha )" "Číslo: $owner"; do
  flat <<<"$t" | grep -qF "$s" || fail "the area table lacks \"$s\""
done
compartments=$(q "select distinct ODD from porost where trim(MAJ_KOD)='$owner' order by ODD")
n=$(grep -c "Celkem za oddělení :" <<<"$t")
[ "$n" = "$(wc -l <<<"$compartments")" ] || fail "the area table has $n compartment totals, the owner $(wc -l <<<"$compartments") compartments"
[ "$(pages "$table")" -ge "$n" ] || fail "the area table has fewer pages than compartments"
# The compartment's total row: its number, the stand land, the land for
# forest functions (PUPFL: stand land, non-forest and other land) and, last,
# the land outside PUPFL, as sqlite3 sums the owner's records.
land() {  # TABLE AREA ODD: the owner's land of that kind in the compartment
  q "select coalesce(sum(round(x.$2, 2)), 0) from $1 x join porost p on p.ODD=x.ODD and p.DIL=x.DIL
     and p.POR=x.POR where trim(p.MAJ_KOD)='$owner' and x.ODD=$3"
}
while read -r odd; do
  psk=$(land ps PSK_P "$odd") bzl=$(land bezlesi BZL_P "$odd") jp=$(land jine_poz JP_P "$odd")
  ost=$(land ost_poz OST_P "$odd")
  pupfl=$(echo "$psk $bzl $jp" | awk '{print $1 + $2 + $3}' | ha)
  row=$(grep "^$odd Celkem za oddělení : " <<<"$t")
  [ "$(wc -l <<<"$row")" = 1 ] || fail "compartment $odd has no total row of its own: $row"
  [[ "$row" == "$odd Celkem za oddělení : $(ha <<<"$psk") $pupfl"* ]] \
    || fail "compartment $odd: the total row \"$row\" lacks the stand land $(ha <<<"$psk") and PUPFL $pupfl"
  if [ "$(ha <<<"$ost")" != 0.00 ]; then
    [[ "$row" == *" $(ha <<<"$ost")" ]] || fail "compartment $odd: the total row \"$row\" lacks the land outside PUPFL $(ha <<<"$ost")"
  fi
done <<<"$compartments"

# ---- the management book: each stand of the owner on sheets of its own,
# in the order of the compartments, headed by its codes, its pages numbered on from 2.
stands=$(q "select ODD||' '||DIL||' '||POR from porost where trim(MAJ_KOD)='$owner' order by ODD, DIL, POR")
nstands=$(wc -l <<<"$stands")
npages=$(pages "$book")
# The stand of each page: the two header values after "Strana:".
headed=$(pdftotext -raw -enc UTF-8 "$book" - | awk 'BEGIN {RS = "\f"} NF {
  n = split($0, l, "\n"); for (i = 1; i < n; i++) if (l[i] == "Strana:") {print l[i + 1], l[i + 2]; break}}')
[ "$(wc -l <<<"$headed")" = "$npages" ] || fail "not every page of the book is headed by its stand"
[ "$(uniq <<<"$headed")" = "$stands" ] || fail "the book's stands are $(uniq <<<"$headed" | tr '\n' ,), the owner's $(tr '\n' , <<<"$stands")"
numbers=$(pdftotext -layout -enc UTF-8 "$book" - | awk 'BEGIN {RS = "\f"} NF && match($0, /Strana: +[0-9]+/) {
  s = substr($0, RSTART, RLENGTH); sub(/Strana: +/, "", s); print s}')
# The pages numbered on from 2, one after another, across the stands.
[ "$(echo $numbers)" = "$(echo $(seq 2 $((npages + 1))))" ] \
  || fail "the book's pages are numbered $(echo $numbers), not 2 to $((npages + 1))"

# ---- the protocol: one page with the owner's number, the plan's validity,
# the owner's areas, cadastral territories and management sets.
[ "$(pages "$protocol")" = 1 ] || fail "the protocol has $(pages "$protocol") pages"
p=$(pdftotext -layout -enc UTF-8 "$protocol" - | flat) || fail "pdftotext cannot read $protocol"
of() { echo "join porost p on p.ODD=x.ODD and p.DIL=x.DIL and p.POR=x.POR where trim(p.MAJ_KOD)='$owner'"; }
owned() { q "select coalesce(sum(round(x.$2, 2)), 0) from $1 x $(of)"; }
psk=$(owned ps PSK_P) bzl=$(owned bezlesi BZL_P) jp=$(owned jine_poz JP_P)
pupfl=$(echo "$psk $bzl $jp" | awk '{print $1 + $2 + $3}' | ha)
forest=$(echo "$psk $bzl" | awk '{print $1 + $2}' | ha)
read -r od do < <(q "select LHP_OD, LHP_DO from lhc" | tr '|' ' ')
for s in "Protokol o předání a převzetí vlastnického separátu lesní hospodářské osnovy" \
  "Údaje o vlastníkovi lesa" "Údaje o lese" "Čís.maj.: $owner " \
  "Výměra pozemků určených k plnění funkcí lesa v ha $pupfl" "z toho lesní pozemky v ha $forest" \
  "Platnost od $od do $do" "Podpis vlastníka lesa nebo zplnomocněné osoby"; do
  grep -qF "$s" <<<"$p" || fail "the protocol lacks \"$s\": $p"
done
cadastres=$(q "select x.KU_KOD from ps x $(of) union select x.KU_KOD from bezlesi x $(of)
  union select x.KU_KOD from jine_poz x $(of) union select x.KU_KOD from ost_poz x $(of)")
for k in $cadastres; do grep -qw "$k" <<<"$p" || fail "the protocol lacks the owner's cadastral territory $k"; done
sets=$(q "select distinct x.HS from etaz x $(of) order by 1")
printed=$(grep -o "Pro hospodářské soubory:[0-9, ]*" <<<"$p" | sed 's/^[^:]*://' | tr ', ' '\n\n' | grep . | sort -n)
[ "$printed" = "$sets" ] || fail "the protocol's management sets are $(echo $printed), the owner's $(echo $sets)"

# ---- the pages: every word inside the printable area (12 points from the
# sheet's edges), no word drawn over another, no page without text
# (pdftotext's word boxes); a page of each file rendered, not blank and
# white at its edges.
words() {
  pdftotext -bbox -enc UTF-8 "$1" - | python3 -c '
import re, sys, html
name, page, bad = sys.argv[1], 0, []
pages = re.findall(r"<page width=\"([\d.]+)\" height=\"([\d.]+)\">(.*?)</page>", sys.stdin.read(), re.S)
for page, (w, h, body) in enumerate(pages, 1):
    w, h = float(w), float(h)
    boxes = [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t in
             re.findall(r"<word xMin=\"([\d.-]+)\" yMin=\"([\d.-]+)\" xMax=\"([\d.-]+)\" yMax=\"([\d.-]+)\">(.*?)</word>", body)]
    if not boxes:
        bad.append("page %d has no text" % page)
    for x0, y0, x1, y1, t in boxes:
        if x0 < 11 or y0 < 11 or x1 > w - 11 or y1 > h - 11:
            bad.append("page %d: \"%s\" at %.0f,%.0f-%.0f,%.0f runs off the printable area of %.0fx%.0f" % (page, t, x0, y0, x1, y1, w, h))
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            ox = min(a[2], b[2]) - max(a[0], b[0])
            oy = min(a[3], b[3]) - max(a[1], b[1])
            small = min((a[2] - a[0]) * (a[3] - a[1]), (b[2] - b[0]) * (b[3] - b[1]))
            if ox > 0 and oy > 0 and ox * oy > 0.2 * small:
                bad.append("page %d: \"%s\" and \"%s\" overlap" % (page, a[4], b[4]))
print("\n".join(bad[:20]))
' "$1"
}
for f in "$table" "$book" "$protocol"; do
  problems=$(words "$f") || fail "cannot read the words of $f"
  [ -z "$problems" ] || fail "$(basename "$f"): $problems"
  base="$work/$(basename "$f" .PDF)"
  pdftoppm -r 60 -f 1 -l 1 -singlefile -png "$f" "$base" || fail "pdftoppm cannot render $f"
  n=$(png colours "$base.png") || fail "cannot read $base.png"
  [ "$n" -ge 8 ] || fail "the first page of $(basename "$f") is blank ($n colours)"
  [ "$(png edges "$base.png")" = ffffff ] || fail "the first page of $(basename "$f") reaches the sheet's edge"
done
if [ -n "${DX_PICTURES_DIR:-}" ]; then
  cp "$work/${owner}Prot.png" "$DX_PICTURES_DIR/owner-extract.png" || fail "cannot copy the picture to $DX_PICTURES_DIR"
fi

echo "OK: owner $owner: area table of $(wc -l <<<"$compartments") compartments, book of $nstands stands on $npages pages, protocol; unit unchanged; files in $out"

#!/bin/bash
# The map sheet of the sample unit filled from the installation's template
# and printed into PDF by the desktop program under a virtual X server,
# started as the README starts it (DENDRIX24_ROOT=ROOT dendrix --root ROOT)
# on a copy of the data root the build writes, driven as a person would
# (app/dendrix_driver.h): the sample unit connected from the unit list, the
# map tab entered, "Tisk Mapy" pressed; its print dialog ("Tiskový
# dialog") pictured and "Tisk" pressed; the system's print dialog answered
# with a PDF file. Then F11 opens the script window, where a script typed
# line by line and run posts the engine's message 153, which opens the
# explorer on the engine's map sheets; there the list with property
# columns ("Sloupce") is chosen. Then:
#   - the PDF has one page with the unit's name and code, its validity and
#     the scale, read by pdftotext; the page rendered by pdftoppm is not
#     blank: the stand groups' colours cover a tenth of it;
#   - the explorer stood on the map sheets "MAPSHEETS" (TMapSheets) and its
#     list showed the sheet just printed, "Mapa", with its children.
# With DX_PICTURES_DIR set, the pictures are copied there.
#
#   check_mapsheet_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"
for tool in pdftotext pdfinfo pdftoppm; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

e2e_copy_root

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
dialog snimek $work/dialog.png
dialog klik OKBtn
klik ToolButton20
klavesa F11
okno CommandLineDlg klik SyntaxEdit
okno CommandLineDlg pis Z:TKavraMessage
okno CommandLineDlg pis Z = CREATE(KavraMessage, listy)
okno CommandLineDlg pis Z.Receiver = WORLD.MainTool
okno CommandLineDlg pis Z.PostIt = {153}
okno CommandLineDlg klik RunButton
okno CommandLineDlg snimek $work/skript.png
okno ExplorerForm uzel MAPSHEETS
okno ExplorerForm klik Sloupce
okno ExplorerForm sloupce ColumnList
okno ExplorerForm snimek $work/listy.png
konec
STEPS
printf 'vstup %s\n' "$work/mapa.pdf" >"$work/answers.txt"

e2e_run

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
[ -s "$work/dialog.png" ] || fail "the print dialog was not pictured"
[ -s "$work/mapa.pdf" ] || fail "no PDF was printed"
pages=$(pdfinfo "$work/mapa.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] || fail "the PDF has $pages pages, not one"
text=$(pdftotext -layout -enc UTF-8 "$work/mapa.pdf" -) || fail "pdftotext cannot read the PDF"
for want in "LHC: $unit" "Platnost od" "Měřítko 1 :"; do
  grep -qF "$want" <<<"$text" || fail "the printed sheet does not say \"$want\": $text"
done
pdftoppm -r 40 -png -singlefile "$work/mapa.pdf" "$work/mapa" || fail "pdftoppm cannot render the PDF"
[ -s "$work/mapa.png" ] || fail "no picture of the printed page"
# The page's colours other than white, black and greys: the stand groups.
coloured=$(python3 - "$work/mapa.png" "$(dirname "$0")" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import pngcheck
w, h, rows = pngcheck.read(sys.argv[1])
n = sum(1 for row in rows for px in row if max(px) - min(px) > 30)
print("%.3f" % (n / float(w * h)))
PY
) || fail "cannot read the printed page's picture"
awk -v c="$coloured" 'BEGIN {exit !(c > 0.1)}' || fail "only $coloured of the printed page is coloured: no map on it"

grep -qx "uzel MAPSHEETS: MAPSHEETS (TMapSheets) R+" "$work/log.txt" \
  || fail "message 153 opened no explorer on the map sheets"
grep -qx "sloupce ColumnList: Name | Count | Owners" "$work/log.txt" \
  || fail "the explorer's list with columns was not shown"
grep -qE "^radek ColumnList: Mapa \| [1-9][0-9]* \| 1$" "$work/log.txt" \
  || fail "the map sheets do not hold the sheet printed"

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  for p in dialog mapa listy skript; do cp "$work/$p.png" "$DX_PICTURES_DIR/mapsheet-$p.png"; done
fi
echo "OK: the template's map sheet printed into one PDF page ($coloured of it coloured) and message 153 opened the explorer on the map sheets holding it, pictures in $work"

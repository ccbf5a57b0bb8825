#!/bin/bash
# The desktop program from start to end on the sample unit, under a virtual
# X server: the unit is connected from the unit list, the header steps to
# the next stand, the window and the book's preview of its stand group are
# pictured, the stand's text is edited in its field, "Konec" saves it.
# Then the text must be in the unit's SQLite database (read by the sqlite3
# program), the window's picture must not be blank, the preview's picture
# must hold the whole page (nothing drawn at its edges), and the unit's
# name must be in what the window showed.
#
# The run works on a sample unit written afresh by mksample into its work
# folder, with the repository's data folder beside it, so that nothing an
# earlier run or another test wrote into the build's sample shows. The
# pictures are those of the README (docs/main-window.png, docs/
# book-preview.png); with DX_PICTURES_DIR set they are copied there:
#   DX_PICTURES_DIR=$PWD/../docs ctest -R WindowEndToEnd      (in build*/)
#
#   check_window_e2e.sh DENDRIX MKCATALOGUE MKSAMPLE SOURCE_DIR WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 mksample=$3 src=$4 work=$5 unit=$6
source "$(dirname "$0")/e2e_common.sh"
e2e_root

text="Zkouška okna $$"
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Porost,skupina
spin SpinButPor dolu
vypis
snimek $work/okno.png
modal $work/nahled.png
klik ButZobr
pole POR_TEXT $text
karta Dotaz
snimek $work/dotaz.png
vypis
konec
STEPS
echo ano >"$work/answers.txt"

e2e_run

plan="$root/LHC/$unit/data/$unit.s3db"
odd=$(sqlite3 "$plan" "select min(ODD) from Oddeleni") || fail "sqlite3 cannot read $plan"
stored=$(sqlite3 "$plan" "select POR_TEXT from porost where ODD=$odd and DIL=(select min(DIL) from porost where ODD=$odd) order by POR limit 1 offset 1")
[ "$stored" = "$text" ] || fail "the second stand's text is \"$stored\", not \"$text\""

name=$(sqlite3 "$plan" "select LHC_NAZ from lhc")
grep -q "$name" "$work/log.txt" || fail "the unit's name $name is not in the window's texts"

[ -s "$work/okno.png" ] || fail "no screenshot"
[ -s "$work/nahled.png" ] || fail "no picture of the book's preview"
[ -s "$work/dotaz.png" ] || fail "no picture of the query tab"
n=$(png colours "$work/okno.png") || fail "cannot read the window's picture"
[ "$n" -ge 8 ] || fail "the window's picture is blank ($n colours)"
n=$(png colours "$work/nahled.png") || fail "cannot read the preview's picture"
[ "$n" -ge 8 ] || fail "the preview's picture is blank ($n colours)"
edge=$(png edges "$work/nahled.png") || fail "cannot read the preview's picture"
# The page's white all round: no scroll bar, no frame, nothing cut off.
[ "$edge" = ffffff ] || fail "the preview's picture cuts the page: its edges hold $edge"
if [ -n "${DX_PICTURES_DIR:-}" ]; then
  cp "$work/okno.png" "$DX_PICTURES_DIR/main-window.png" && cp "$work/nahled.png" "$DX_PICTURES_DIR/book-preview.png" \
    || fail "cannot copy the pictures to $DX_PICTURES_DIR"
fi
echo "OK: the stand text saved, the pictures whole, $name shown"

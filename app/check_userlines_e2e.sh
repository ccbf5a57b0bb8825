#!/bin/bash
# Drawing the user's own lines in the desktop program's map tab under a
# virtual X server, started as the README starts it on a copy of the data
# root the build writes, driven as a person would (app/dendrix_driver.h):
# the sample unit connected, the map tab entered, "Editace linií" picked,
# a line of three clicked points ended in its dialog (a right click,
# "Ukončit linii"); then snapping switched on in the dialog ("Chytání",
# "Pokračovat") and a second line of three points whose last click lands a
# pixel beside the first line's middle vertex, ended the same way. The
# layer of the user's lines must then hold both lines as drawn, each vertex
# where it was clicked, the second line's end exactly on the first line's
# vertex. The user's data are saved on leaving and the program started
# again: the layer holds the same two lines. The window is pictured with
# the lines drawn and after the restart.
#
#   check_userlines_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"

e2e_copy_root

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
vrstva LIN_USR
klik b_NewLineEdit
misto -150 -80
misto -20 -110
misto 95 35
dialog klik b_OK
misto 95 35 prave
dialog zaskrtnuti cb_SnapToLine ano
dialog zaskrtnuti cb_SnapToLinePoint ano
dialog klik b_Continue
misto 60 100 prave
misto 60 100
misto 120 -60
misto -19 -110
dialog klik b_OK
misto -19 -110 prave
snimek $work/linie.png
vrstva LIN_USR
konec
STEPS
# Leaving: the user's data are saved.
echo ano >"$work/answers.txt"
e2e_run

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
grep -q "nástroj zatím není k dispozici" "$work/log.txt" && fail "the line editor is not available"
grep -q "^vrstva LIN_USR: není" "$work/log.txt" && fail "the sample project has no layer of the user's lines"
grep -q "Uživatelská data byla změněna" "$work/log.txt" || fail "leaving did not ask to save the user's data"

# The clicked points as the driver logged them.
clicked() { grep "^misto $1: " "$work/log.txt" | head -1 | sed 's/^misto [-0-9]* [-0-9]*: //'; }
a1=$(clicked "-150 -80") a2=$(clicked "-20 -110") a3=$(clicked "95 35")
b1=$(clicked "60 100") b2=$(clicked "120 -60") b3=$(clicked "-19 -110")
[ -n "$a1" ] && [ -n "$a2" ] && [ -n "$a3" ] && [ -n "$b1" ] && [ -n "$b2" ] && [ -n "$b3" ] \
  || fail "the log does not hold the clicked points"

# The layer after the two lines were ended.
stored=$(awk '/^krok: vrstva LIN_USR/ {n++} n == 2 && /^vrstva LIN_USR: / {sub(/^vrstva LIN_USR: /, ""); print}' "$work/log.txt")
[ "$(grep -c . <<<"$stored")" = 2 ] || fail "the layer holds not the two lines: $stored"
check=$(python3 - "$a1" "$a2" "$a3" "$b1" "$b2" "$b3" <<PY
import sys
clicked = [tuple(map(float, p.split())) for p in sys.argv[1:7]]
lines = [[tuple(map(float, v.split())) for v in l.split(", ")] for l in """$stored""".splitlines()]
first, second = lines
if len(first) != 3 or len(second) != 3:
    sys.exit("the lines have %d and %d vertices, not 3 and 3" % (len(first), len(second)))
# Each vertex where it was clicked (within the snap distance of 2 m and a
# pixel of rounding).
for got, want in zip(first + second[:2], clicked[:5]):
    if abs(got[0] - want[0]) > 2.5 or abs(got[1] - want[1]) > 2.5:
        sys.exit("a vertex lies at %s, it was clicked at %s" % (got, want))
# The last click was a pixel beside the first line's middle vertex: the
# second line ends exactly on it, not where the click was.
if second[2] != first[1]:
    sys.exit("the second line ends at %s, the first line's vertex is %s" % (second[2], first[1]))
if second[2] == clicked[5]:
    sys.exit("the end did not snap: it lies where the click was")
print("%.3f %.3f" % first[1])
PY
) || fail "the stored lines are not as drawn: $check"

[ -s "$work/linie.png" ] || fail "no picture linie.png"

# The program started again on the same root: the saved lines are back in
# their layer, as they were drawn, the vertex still shared.
mv "$work/log.txt" "$work/log1.txt"
cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
vrstva LIN_USR
snimek $work/linie_znovu.png
konec
STEPS
: >"$work/answers.txt"
e2e_run
grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open after the restart"
again=$(sed -n 's/^vrstva LIN_USR: //p' "$work/log.txt")
[ "$again" = "$stored" ] || fail "after the restart the layer holds: $again (saved: $stored)"
grep -q "Uživatelská data byla změněna" "$work/log.txt" && fail "the restarted program says the user's data were changed"
[ -s "$work/linie_znovu.png" ] || fail "no picture linie_znovu.png"
echo "OK: two user lines drawn in the layer of the user's lines, sharing the vertex $check, saved and found again after a restart, pictures in $work"

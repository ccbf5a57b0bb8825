#!/bin/bash
# The engine's script editor and the debugger of block-structured programs
# in the desktop program under a virtual X server, started as the README
# starts it (DENDRIX24_ROOT=ROOT dendrix --root ROOT) on a copy of the data
# root the build writes, driven as a person would (app/dendrix_driver.h):
# the sample unit connected, the map tab entered, F11 opens the script
# window "Z.U.D. Dialog"; its "Otevřít" opens a program this test writes
# (the file chooser answered with it); "Ladit program" (Ctrl+F9) opens the
# debugger,
# where the line "x := x + 1;" is clicked and "Zarážka" sets a breakpoint
# on it; "Spustit" runs the program until it stops there. Then:
#   - the editor showed the keywords PROGRAM and WHILE bold, the program's
#     name plain and ":=" in navy;
#   - the debugger stopped on line 5 and its variables showed X at 0, the
#     value before the first pass of the loop's body.
# With DX_PICTURES_DIR set, the pictures are copied there.
#
#   check_scripteditor_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"

e2e_copy_root

cat >"$work/pocet.oil" <<'PROGRAM'
PROGRAM pocet;
BEGIN
  x : INTEGER := 0;
  WHILE x < 3 DO
    x := x + 1;
END.
PROGRAM

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
klavesa F11
okno CommandLineDlg klik Otevřít
okno CommandLineDlg format SyntaxEdit PROGRAM
okno CommandLineDlg format SyntaxEdit WHILE
okno CommandLineDlg format SyntaxEdit pocet
okno CommandLineDlg format SyntaxEdit :=
okno CommandLineDlg snimek $work/editor.png
okno CommandLineDlg klavesa Ctrl+F9
okno OilDebugForm kurzor Source 5
okno OilDebugForm klik Zarážka
okno OilDebugForm klik Spustit
okno OilDebugForm cekej Status Zastaveno na řádku 5
okno OilDebugForm tabulka Variables
okno OilDebugForm snimek $work/ladeni.png
okno OilDebugForm klik Zastavit
okno OilDebugForm cekej Status Zastaveno
konec
STEPS
printf 'vstup %s\n' "$work/pocet.oil" >"$work/answers.txt"

e2e_run

grep -q "^okno: OIL: .*pocet.oil" "$work/log.txt" || fail "the script window did not open the program"
grep -qx "format PROGRAM: tucne #000000" "$work/log.txt" || fail "PROGRAM is not shown bold"
grep -qx "format WHILE: tucne #000000" "$work/log.txt" || fail "WHILE is not shown bold"
grep -qx "format pocet: normalne #000000" "$work/log.txt" || fail "the program's name is not shown plain"
grep -qx "format :=: normalne #000080" "$work/log.txt" || fail ":= is not shown in navy"
grep -q "^okno: Ladění programu" "$work/log.txt" || fail "no debugger window"
grep -qx "bunky Variables: X | 0" "$work/log.txt" || fail "the debugger's variables did not show X at 0 at the stop"
for p in editor ladeni; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  for p in editor ladeni; do cp "$work/$p.png" "$DX_PICTURES_DIR/scripteditor-$p.png"; done
fi
echo "OK: the program opened in the script window is coloured, and the debugger stopped at its breakpoint with X at 0, pictures in $work"

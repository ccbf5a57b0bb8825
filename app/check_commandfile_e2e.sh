#!/bin/bash
# A command file of a map sheet run in the desktop program under a virtual
# X server, started as the README starts it (DENDRIX24_ROOT=ROOT dendrix
# --root ROOT) on a copy of the data root the build writes, driven as a
# person would (app/dendrix_driver.h). The desktop runs command files from
# the engine's scripts (the sheet filler runs the one beside a template),
# so a person runs one from the script window: the sample unit connected,
# the map tab entered, "Tisk Mapy" prints the sheet "Mapa" into a first PDF;
# F11 opens the script window, whose "Otevřít" opens a script this test
# writes that runs the command file "titulky.MSC" on that sheet; "Spustit
# OIL" runs it. The command file sets the sheet's title, marks its note for
# the user ("?:") and asks for it (QUERYTEXTDLG): the dialog of the
# variable texts shows, the note is typed there and confirmed. A second
# script opened and run prints the sheet as it is now into a second PDF.
# Then:
#   - the dialog offered the note without its "?:";
#   - the second PDF says the title and the note the person typed, the
#     first says neither; both name the unit (the rest of the sheet kept).
# With DX_PICTURES_DIR set, the pictures are copied there.
#
#   check_commandfile_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"
for tool in pdftotext pdftoppm; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

e2e_copy_root

cat >"$work/titulky.MSC" <<'COMMANDS'
; The titles of the printed sheet.
nazev.Text='Porostní mapa po příkazech'
poznamka.Text=?:doplní uživatel
QUERYTEXTDLG
COMMANDS

cat >"$work/prikazy.oil" <<SCRIPT
// The command file run on the sheet printed last.
C:TMapSheets
C = WORLD.ObjectModel.FINDELEMENTBYCLASS(TMapSheets)
D:TmapSheet
D = C.FINDELEMENTBYNAME(Mapa)
K:TMSCInterpret
K = CREATE(TMSCInterpret, prikazy)
K.Name = "$work/titulky.MSC"
K.Input = D
K.DOIT()
SCRIPT

# The sheet printed as the template print prints it, without filling it.
cat >"$work/tisk.oil" <<'SCRIPT'
// The sheet printed last printed again as it is.
C:TMapSheets
C = WORLD.ObjectModel.FINDELEMENTBYCLASS(TMapSheets)
D:TmapSheet
D = C.FINDELEMENTBYNAME(Mapa)
L:TGraphicLinkTool
L = WORLD.MainTool.FINDELEMENTBYNAME(TTools).FINDELEMENTBYCLASS(TGraphicLinkTool)
W:TOwnerEntity
W = CREATE(OwnerEntity, TiskListu)
WORLD.WorkPlace.NextElement = W
W.NextElement = D
S:TInterpretScript
S = CREATE(InterpretScript, sablona)
S.PassesCount = "1"
S.Pass = "0"
S.NewClassName = "TDesktop"
S.NewClassName = "TView"
R:TViewInterpret
R = CREATE(ViewInterpret, pohled)
R.InterpretScript = L.InterpretScript
S.ActualInterpret = R
S.NewClassName = "TText"
S.ActualInterpretName = "TTextInterpret"
S.NewClassName = "TDrawRectangle"
S.ActualInterpretName = "TDrawRectInterpret"
U:TUniversalInterpret
U = CREATE(UniversalInterpret, tisk)
U.Script = S
U.Input = W
M:TBitmapDevice
M = CREATE(BitmapDevice, obrazovka)
M.NewBitmap = "100,100"
U.Device = M
W.NextElement = U
P:TPrint
P = CREATE(TPrint, tisklistu)
W.NextElement = P
P.Title = "Mapa"
P.Input = U
P.DOIT()
WORLD.WorkPlace.ElementToFree = W
SCRIPT

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
dialog klik OKBtn
klik ToolButton20
klavesa F11
okno CommandLineDlg klik Otevřít
dialog tabulka Grid
dialog vlastnost poznamka Ověřeno v terénu
dialog snimek $work/texty.png
dialog klik Confirm
okno CommandLineDlg klik RunButton
okno CommandLineDlg snimek $work/skript.png
okno CommandLineDlg klik Otevřít
dialog klik OKBtn
okno CommandLineDlg klik RunButton
konec
STEPS
printf 'vstup %s\n' "$work/pred.pdf" "$work/prikazy.oil" "$work/tisk.oil" "$work/po.pdf" >"$work/answers.txt"

e2e_run

grep -q "^okno: OIL: .*prikazy.oil" "$work/log.txt" || fail "the script window did not open the script"
grep -qx "bunky Grid: poznamka | doplní uživatel" "$work/log.txt" \
  || fail "the dialog of the variable texts did not offer the note without its mark"
grep -qx "vlastnost poznamka: Ověřeno v terénu" "$work/log.txt" || fail "the note was not typed in the dialog"
for f in pred po; do [ -s "$work/$f.pdf" ] || fail "no PDF $f.pdf was printed"; done
before=$(pdftotext -layout -enc UTF-8 "$work/pred.pdf" -) || fail "pdftotext cannot read pred.pdf"
after=$(pdftotext -layout -enc UTF-8 "$work/po.pdf" -) || fail "pdftotext cannot read po.pdf"
for want in "Porostní mapa po příkazech" "Ověřeno v terénu" "LHC: $unit"; do
  grep -qF "$want" <<<"$after" || fail "the sheet printed after the command file does not say \"$want\": $after"
done
for unwanted in "Porostní mapa po příkazech" "Ověřeno v terénu"; do
  ! grep -qF "$unwanted" <<<"$before" || fail "the sheet printed before the command file says \"$unwanted\""
done
grep -qF "LHC: $unit" <<<"$before" || fail "the first print does not name the unit: $before"
grep -qF "?:" <<<"$after" && fail "the note was printed with its mark: $after"
pdftoppm -r 60 -png -singlefile "$work/po.pdf" "$work/po" || fail "pdftoppm cannot render po.pdf"
for p in texty skript po; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  for p in texty skript po; do cp "$work/$p.png" "$DX_PICTURES_DIR/commandfile-$p.png"; done
fi
echo "OK: the command file run from the script window titled the printed sheet and took the note typed in its dialog, pictures in $work"

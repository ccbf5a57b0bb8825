#!/bin/bash
# The engine's explorer and property editor in the desktop program under a
# virtual X server, started as the README starts it (DENDRIX24_ROOT=ROOT
# dendrix --root ROOT) on a copy of the data root the build writes. Driven
# as a person would (app/dendrix_driver.h): the sample unit connected from
# the unit list, the map tab entered and pictured; F12 opens the engine's
# explorer over the world, where the renderer of the stand groups' marks in
# the drawing rules of the map is found node by node and opened in the
# property editor by the explorer's "Vlastnosti"; its colour (dark grey,
# 2105376) is typed over with red (255) and ended with Enter; the map is
# pictured again; "Model" of the property editor opens an explorer on the
# renderer, the explorer's watch button its watch window, F11 the script
# window. Then:
#   - the explorer's status line named the node's element and class, the
#     property editor showed the colour typed, the second explorer stood on
#     the renderer, the watch window and the script window showed;
#   - the map drew again: inside the map's image the marks' pixels were
#     dark grey before (none red) and are red now, where the dark grey ones
#     were, with no dark grey left, and the rest of the map drawn alike
#     (under 2 % of it changed; the place marker's flash differs).
# With DX_PICTURES_DIR set, the pictures are copied there.
#
#   check_inspect_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"

e2e_copy_root

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
snimek $work/pred.png
klavesa F12
okno ExplorerForm uzel TWCSWorld/Main tool/TTools/TGraphicLinkTool/TUniversalInterpret/MAPRULES/Pass 1/(Tgis_PorostniSkupina):TGeneralTextInterpret/popisky
okno ExplorerForm klik Vlastnosti
okno FProp stranka Vlastnosti
okno FProp vlastnost Color 255
okno FProp snimek $work/vlastnosti.png
okno ExplorerForm snimek $work/prohlizec.png
okno ExplorerForm klik Sledování
okno WatchForm snimek $work/sledovani.png
okno FProp klik Model
okno ExplorerForm uzel popisky
klavesa F11
okno CommandLineDlg snimek $work/skript.png
vypis
snimek $work/po.png
konec
STEPS
echo ne >"$work/answers.txt"

e2e_run

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
grep -q "^mapa: " "$work/log.txt" || fail "the map was not on"
grep -q "^okno: Prohlížeč modelu" "$work/log.txt" || fail "F12 opened no explorer"
grep -q "^uzel .*/popisky: popisky (TGeneralTextInterpret) R+$" "$work/log.txt" \
  || fail "the explorer's status line did not name the marks' renderer"
grep -qx "vlastnost Color: 255" "$work/log.txt" || fail "the property editor does not show the colour typed"
# "Model" of the property editor: an explorer rooted at its element (39);
# F11: the script window (88).
grep -qx "uzel popisky: popisky (TGeneralTextInterpret) R+" "$work/log.txt" \
  || fail "the property editor's \"Model\" opened no explorer on its element"
grep -q "^okno: .*OIL" "$work/log.txt" || fail "F11 opened no script window"
grep -qx "okno: WatchForm" "$work/log.txt" || fail "the explorer's watch button opened no watch window"

for p in pred po vlastnosti prohlizec skript sledovani; do [ -s "$work/$p.png" ] || fail "no picture $p.png"; done
read -r _ _ mx my mw mh < <(grep "^obraz mapy: " "$work/log.txt" | tail -1)
[ -n "${mh:-}" ] || fail "the log does not say where the map's image lies"
# The marks' pixels: dark grey before and none red; after, none dark grey
# and the red ones where the dark grey ones were.
read -r grey0 _ < <(png became "$work/pred.png" "$work/pred.png" 202020 202020 "$mx" "$my" "$mw" "$mh") \
  || fail "cannot read pred.png"
read -r _ red0 < <(png became "$work/pred.png" "$work/pred.png" ff0000 ff0000 "$mx" "$my" "$mw" "$mh")
read -r grey1 _ < <(png became "$work/po.png" "$work/po.png" 202020 202020 "$mx" "$my" "$mw" "$mh") \
  || fail "cannot read po.png"
read -r turned red1 < <(png became "$work/pred.png" "$work/po.png" 202020 ff0000 "$mx" "$my" "$mw" "$mh")
[ "${grey0:-0}" -ge 20 ] && [ "$red0" = 0 ] \
  || fail "before the edit the map has no dark grey marks ($grey0 pixels) or red ones already ($red0)"
[ "$grey1" = 0 ] || fail "after the edit the map still has $grey1 dark grey pixels: it did not draw again"
[ "${turned:-0}" -ge 20 ] && [ $((turned * 5)) -ge $((red1 * 4)) ] \
  || fail "after the edit $turned of the $red1 red pixels were dark grey marks before"
# The map drew the same data again: only a small part of it changed.
changed=$(png differ "$work/pred.png" "$work/po.png" "$mx" "$my" "$mw" "$mh") || fail "cannot compare the pictures"
awk -v c="$changed" 'BEGIN {exit !(c > 0 && c < 0.02)}' || fail "the map changed by $changed, not by its marks"

if [ -n "${DX_PICTURES_DIR:-}" ]; then
  for p in pred po vlastnosti prohlizec; do cp "$work/$p.png" "$DX_PICTURES_DIR/inspect-$p.png"; done
fi
echo "OK: F12 opened the explorer, the marks' colour set in the property editor drew them red on the map ($grey0 dark grey pixels, $turned of them red after, $changed of the map changed), pictures in $work"

#!/bin/bash
# A map note with a photo in the desktop program's map tab under a virtual
# X server, started as the README starts it on a copy of the data root the
# build writes, driven as a person would (app/dendrix_driver.h): the sample
# unit connected, the map tab entered, "Poznámky" picked and a stand group
# clicked; in the note's window "Přidat foto" picks a picture (a magenta
# PNG this script writes), which the window shows, and OK pins the note.
# Leaving the program asks to save the user's data, which is answered no:
# the work is given up, and the photo copied into the unit's media folder
# while the note was open may be left nowhere in the root. The note's
# window and the map are pictured.
#
#   check_notes_e2e.sh DENDRIX MKCATALOGUE DATA_ROOT WORK_DIR UNIT
set -u
dendrix=$1 mkcatalogue=$2 data=$3 work=$4 unit=$5
source "$(dirname "$0")/e2e_common.sh"

e2e_copy_root

# The photo: 120 x 90 pixels of magenta.
photo="$work/foto.png"
python3 - "$photo" <<'PY'
import struct, sys, zlib
w, h = 120, 90
raw = b"".join(b"\0" + b"\xff\x00\xff" * w for _ in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
[ -s "$photo" ] || fail "cannot write $photo"

cat >"$work/steps.txt" <<STEPS
lhc $unit
karta Mapa
vypis
klik b_Notes
dialog klik b_AddFoto
dialog snimek $work/poznamka.png
dialog klik b_OK
mapa 1 A 1 7
soubory $root MLIMG_*
snimek $work/mapa.png
konec
STEPS
printf 'vstup %s\nne\n' "$photo" >"$work/answers.txt"
e2e_run

grep -q "^karta: Mapa" "$work/log.txt" || fail "the map tab was not open"
grep -q "nástroj zatím není k dispozici" "$work/log.txt" && fail "the note editor is not available"
grep -q "^soubor: .* -> $photo" "$work/log.txt" || fail "the note's window did not ask for a photo"
grep -q "Uživatelská data byla změněna" "$work/log.txt" || fail "leaving did not ask to save the user's data"
[ -s "$work/poznamka.png" ] || fail "no picture of the note's window"
# The photo copied in is shown in the note's window.
shown=$(png share "$work/poznamka.png" ff00ff 0 0 100000 100000) || fail "cannot read poznamka.png"
awk -v s="$shown" 'BEGIN {exit !(s > 0.01)}' || fail "the note's window does not show the photo ($shown)"
# The photo was copied into the unit's media folder under the root while
# the note was open, so that nothing left there afterwards means it went.
grep -Eq "^soubory MLIMG_\*: $root/.*/img/MLIMG_[^/|]+$" "$work/log.txt" \
  || fail "the photo was not copied into a media folder under the root: $(grep '^soubory' "$work/log.txt")"
left=$(find "$root" -name 'MLIMG_*')
[ -z "$left" ] || fail "photos left after the work was given up: $left"
[ -s "$photo" ] || fail "the picked picture itself was removed"
echo "OK: a note with a photo was pinned and given up, no photo left, pictures in $work"

#!/bin/bash
# kavra --window on the offscreen platform shows the sample map in the
# stand-alone map window of a form tool manager made by its class name,
# writes the window's picture, presses F5 with the manager's viewer active
# (the viewer halves the scale and the manager halves it again) and writes
# the picture again; then the window is freed and kavra ends. The pictures
# must be of one size and hold the map's colours, not only the page's, and
# the zoomed one must differ from the first at a quarter of its scale.
#   check_formtoolmanager_image.sh KAVRA DATA_ROOT MODEL_OIL MANAGER_OIL WORK_DIR PNGCHECK
set -u
kavra=$1 root=$2 model=$3 manager=$4 work=$5 pngcheck=$6
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cat "$model" "$manager" >"$work/run.oil"
"$kavra" --window --root "$root" "$work/run.oil" \
  -e "T.ActiveToolName" \
  -e "T.SaveToFile = \"$work/manager.png\"" \
  -e "T.Scale" \
  -e "K:TKavraKeyEvent" -e "K = CREATE(KavraKeyEvent, klavesa)" -e "K.Receiver = T" -e "K.Key = {116}" \
  -e "K.PostIt = {66}" \
  -e "T.Scale" \
  -e "T.BreakReView = \"True\"" -e "T.ElementForReView = M" \
  -e "T.SaveToFile = \"$work/manager_zoom.png\"" \
  -e "T.FreeForm = \"True\"" >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ $status = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "kavra ended with $status"; }
grep -q ERROR "$work/out.txt" && { cat "$work/out.txt"; fail "a script line failed"; }
grep -qx "Prohlížeč" "$work/out.txt" || { cat "$work/out.txt"; fail "the viewer is not the active tool"; }
for f in manager manager_zoom; do [ -s "$work/$f.png" ] || fail "no picture $f.png"; done
python3 - "$work/manager.png" "$work/manager_zoom.png" "$work/out.txt" "$pngcheck" <<'PY' || fail "the pictures"
import subprocess, sys
def check(*args):
    return subprocess.run([sys.executable, sys.argv[4], *args], check=True, capture_output=True, text=True).stdout.strip()
first, zoomed = sys.argv[1], sys.argv[2]
c1, c2 = int(check("colours", first)), int(check("colours", zoomed))
scales = [float(l) for l in open(sys.argv[3]) if "." in l and l.strip().replace(".", "", 1).isdigit()]
print("colours %d and %d; scales %s" % (c1, c2, scales))
assert c1 > 8 and c2 > 8, "the map is not in the picture"
assert open(first, "rb").read() != open(zoomed, "rb").read(), "zooming changed nothing"
assert len(scales) == 2 and abs(scales[1] - scales[0] / 4) < 1e-6 * scales[0], "F5 quarters the scale"
PY
if [ -n "${DX_PICTURES_DIR:-}" ]; then cp "$work"/manager*.png "$DX_PICTURES_DIR/"; fi
echo "OK: the form tool manager's pictures"

#!/bin/bash
# The map window of the desktop engine under a virtual X server: the sample
# map (model.oil of the fixture SampleMapModel) is shown in a map window,
# panned by F7 on a point and zoomed by the wheel and F5 with synthetic
# input (mapwindow_e2e.cpp), and the screen is pictured before and after.
# With DX_PICTURES_DIR set the pictures are copied there.
#   check_mapwindow_e2e.sh PROGRAM DATA_ROOT MODEL_OIL WINDOW_OIL WORK_DIR
set -u
program=$1 root=$2 model=$3 window=$4 work=$5
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
cat "$model" "$window" >"$work/run.oil"
# Leaks of the system libraries below Qt (loaded once, kept until exit).
printf 'leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libxcb\nleak:libX11\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp"
unset QT_QPA_PLATFORM
timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --root "$root" "$work/run.oil" "$work" \
  >"$work/out.txt" 2>"$work/err.txt"
status=$?
cat "$work/out.txt"
grep "FAIL: " "$work/err.txt"
[ $status = 0 ] || { tail -n 20 "$work/err.txt"; echo "FAIL: the run ended with $status"; exit 1; }
for p in before after; do [ -s "$work/$p.png" ] || { echo "FAIL: no picture $p.png"; exit 1; }; done
if [ -n "${DX_PICTURES_DIR:-}" ]; then cp "$work/before.png" "$work/after.png" "$DX_PICTURES_DIR/"; fi

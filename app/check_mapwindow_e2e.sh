#!/bin/bash
# The map window of the desktop engine under a virtual X server: the sample
# map (model.oil of the fixture SampleMapModel) is shown in a map window,
# panned by F7 on a point and zoomed by the wheel and F5 with synthetic
# input (mapwindow_e2e.cpp), and the screen is pictured before and after.
# With DX_PICTURES_DIR set the pictures are copied there.
#   check_mapwindow_e2e.sh PROGRAM DATA_ROOT MODEL_OIL WINDOW_OIL WORK_DIR
set -u
program=$1 root=$2 model=$3 window=$4 work=$5
. "$(dirname "$0")/e2e_engine.sh"
engine_work "$model" "$window"
engine_run "$root"
engine_pictures before after

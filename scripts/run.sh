#!/bin/bash
# Installs what is missing, builds the program and runs its main job on the
# sample scripts shipped in the repository: the console engine runs a script,
# then a few lines with the same interpreter, and prints their results. The
# data root is the build tree's, which holds the repository's data folder and
# the sample unit the build writes.
set -e
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target kavra sample_unit
./build/app/kavra examples/loops.oil -e SUM -e K -e "WORLD.ObjectModel.ELEMENT.Name"

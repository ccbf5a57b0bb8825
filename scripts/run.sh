#!/bin/bash
# Installs what is missing, builds the program and runs its main job: the
# console engine runs examples/unit.oil, which opens the sample forest
# management unit the build writes (build/data/LHC/601000, its SQLite
# databases) from its folder, walks every compartment and prints one line
# per stand with its area, main species and stock, then the unit's totals.
set -e
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target kavra sample_unit
./build/app/kavra examples/unit.oil

#!/bin/bash
# Installs what is missing, builds the programs with everything they and
# the README's examples use (the target "programs": the sample unit in
# build/data with its map project and the stroke fonts, the templates
# beside the programs), and runs the program.
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) the desktop program starts
# on the data root the build writes (build/data): its unit list holds the
# sample forest management unit, which connects when the "LHC" tab is left.
# The program keeps its files (dvx.ini, the unit list) in that data root.
#
# Without a display the console engine runs examples/unit.oil, which opens
# the sample unit (build/data/LHC/601000, its SQLite databases) from its
# folder, walks every compartment and prints one line per stand with its
# area, main species and stock, then the unit's totals.
set -e
cd "$(dirname "$0")/.."
. scripts/phases.sh
bash scripts/install-deps.sh
dx_phase "installing what is missing"
# The build's generators run on Debian's python3 and the packages
# install-deps.sh installed, not on another python3 first on the path.
export PATH="/usr/bin:$PATH"
# Optimised like the default build, without debug information: the debug
# information was a third of the first command's compile time. To debug,
# configure build/ with -DCMAKE_BUILD_TYPE=RelWithDebInfo or Debug.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
dx_phase "configuring"
cache_before=$(dx_cache_counts)
# The programs with everything they and the README's examples use: the
# sample unit registered in the catalogue of build/data with its map
# project, the stroke fonts, the letter and workbook templates.
cmake --build build --target programs
dx_phase "building"
dx_cache_report "$cache_before"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  DENDRIX24_ROOT="$PWD/build/data" exec ./build/app/dendrix --root "$PWD/build/data"
fi
./build/app/kavra examples/unit.oil
echo
echo "The desktop program needs a display; with one, start it with:"
echo "  DENDRIX24_ROOT=\$PWD/build/data ./build/app/dendrix --root \$PWD/build/data"

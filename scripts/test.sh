#!/bin/bash
# Installs what is missing, builds everything and runs every test.
set -e
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

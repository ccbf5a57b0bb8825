#!/bin/bash
# Installs what is missing, builds the program and runs its main job on the
# sample data shipped in the repository.
set -e
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target kavra-demo
./build/app/kavra-demo

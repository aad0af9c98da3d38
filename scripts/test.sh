#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Kieselteich with its tests and runs
# every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure -j2

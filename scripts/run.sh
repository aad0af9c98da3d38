#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Kieselteich and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF
cmake --build build --target kieselteich
exec ./build/app/kieselteich "$@"

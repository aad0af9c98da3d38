#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Kieselteich and starts the window.
# Builds in build-run/, a release build of the window alone, so that it never
# shares a folder (and its settings) with the tests' build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DKT_BUILD_RUNNER=OFF \
  -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF
cmake --build build-run --target kieselteich
exec ./build-run/app/kieselteich "$@"

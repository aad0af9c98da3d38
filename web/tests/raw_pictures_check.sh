#!/usr/bin/env bash
# Builds raw_pictures_check natively and runs it on the desktop program's PNGs.
#   raw_pictures_check.sh ROOT GENERATED BUILD
set -euo pipefail
root=$1 generated=$2 build=$3
c++ -std=c++20 -O1 -I"$root" -I"$generated" -o "$build/raw_pictures_check" \
  "$root/web/tests/raw_pictures_check.cpp" "$root/render/picture.cpp" \
  "$generated/raw_pictures.cpp" -lpng
"$build/raw_pictures_check" "$root/assets/textured.png" "$root/assets/plain.png"
echo "raw pictures equal libpng's decoding"

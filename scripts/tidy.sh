#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every C++ source of the
# project that the build folder compiles, or those under FOLDER; any finding
# fails.
#   scripts/tidy.sh [BUILD_DIR [FOLDER]]      (default: build, every folder)
# An emscripten build (build-web) is checked with the host's standard
# library: only emscripten's own headers are taken from its sysroot.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
folder=${2:-}
[[ -f "$build/compile_commands.json" ]] || { echo "no $build/compile_commands.json: configure first" >&2; exit 2; }
# The project's own sources that the build compiles (not the generated ones).
mapfile -t sources < <(python3 -c '
import json, os, sys
root, build = os.getcwd(), os.path.abspath(sys.argv[2])
for entry in json.load(open(sys.argv[1])):
    path = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
        print(os.path.relpath(path, root))' "$build/compile_commands.json" "$build" |
  { grep "^${folder:+$folder/}" || true; } | sort -u)
echo "clang-tidy: ${#sources[@]} files"
report=$(mktemp)
headers=$(mktemp -d)
trap 'rm -rf "$report" "$headers"' EXIT
extra=()
if grep -q 'em++' "$build/compile_commands.json"; then
  ln -s /usr/share/emscripten/cache/sysroot/include/emscripten "$headers/emscripten"
  extra=(--extra-arg=-isystem"$headers" --extra-arg=-Wno-unused-command-line-argument)
fi
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" "${extra[@]}" --quiet --warnings-as-errors='*' >"$report" 2>&1 ||
  status=$?
grep -v -E '^[0-9]+ warnings? (generated|treated as errors)|^Suppressed [0-9]+ warnings|^Use -header-filter' "$report" || true
if [[ $status -ne 0 ]]; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: clean"

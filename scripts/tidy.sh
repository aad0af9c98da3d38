#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every C++ source of the
# project that the build folder compiles; any finding fails.
#   scripts/tidy.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -f "$build/compile_commands.json" ]] || { echo "no $build/compile_commands.json: configure first" >&2; exit 2; }
# The project's own sources that the build compiles (not the generated ones).
mapfile -t sources < <(python3 -c '
import json, os, sys
root, build = os.getcwd(), os.path.abspath(sys.argv[2])
for entry in json.load(open(sys.argv[1])):
    path = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
        print(os.path.relpath(path, root))' "$build/compile_commands.json" "$build" | sort -u)
echo "clang-tidy: ${#sources[@]} files"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' >"$report" 2>&1 ||
  status=$?
grep -v -E '^[0-9]+ warnings? (generated|treated as errors)|^Suppressed [0-9]+ warnings|^Use -header-filter' "$report" || true
if [[ $status -ne 0 ]]; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: clean"

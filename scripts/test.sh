#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Kieselteich and runs every check:
#   1. the test suite (GoogleTest, QtTest, the window in Xvfb, a minute's
#      window soak, memcheck of the window tests, a short core soak);
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. each libFuzzer target for a minute;
#   4. the WebAssembly build: its kernel tests under node, the page in
#      headless Chromium (scripts/web.sh --test).
# In CI (CI=true) warnings are errors and clang-tidy checks every source too.
#   --quick       only the test suite, without its slow checks
#   --no-setup    skip installing the Debian packages (they are there already)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
setup=true
for option in "$@"; do
  case "$option" in
    --quick) quick=true ;;
    --no-setup) setup=false; export KT_SKIP_SETUP=1 ;;
    *) echo "usage: scripts/test.sh [--quick] [--no-setup]" >&2; exit 2 ;;
  esac
done
ci=OFF
[[ "${CI:-}" == true ]] && ci=ON

$setup && bash scripts/setup-debian.sh --web
# Every option that decides what is built is given, so that a folder left
# with other settings (by hand, or by an older script) is set right again.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_WERROR=$ci \
  -DKT_BUILD_WINDOW=ON -DKT_BUILD_RUNNER=ON -DKT_BUILD_TESTS=ON -DKT_BUILD_BENCH=ON
cmake --build build
# A suite that finds no test has tested nothing: that is a failure.
if $quick; then
  exec ctest --test-dir build --output-on-failure --no-tests=error -j2 -LE slow
fi
ctest --test-dir build --output-on-failure --no-tests=error -j2
[[ $ci == ON ]] && bash scripts/tidy.sh build
# After the native build: the page's tests compare it with build/'s runner.
bash scripts/web.sh --test
[[ $ci == ON ]] && bash scripts/tidy.sh build-web web

# Any sanitizer report ends the program with an error, and so fails its test.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_SANITIZE=ON \
  -DKT_BUILD_BENCH=OFF -DKT_WERROR=$ci
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j2 -LE slow

CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_FUZZ=ON \
  -DKT_BUILD_WINDOW=OFF -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF -DKT_WERROR=$ci
cmake --build build-fuzz
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j2

#!/usr/bin/env bash
# Kieselteich in the browser: the top-level project built with Debian's
# emscripten in build-web/.
#   bash scripts/web.sh           installs what is missing, builds the site
#                                 (build-web/site) and serves it on
#                                 127.0.0.1, port $PORT (default 8000)
#   bash scripts/web.sh --build   installs what the page needs, builds the site
#   bash scripts/web.sh --test    builds everything, runs the core's tests
#                                 under node, the linters and the page's tests
#                                 in headless Chromium and Firefox ESR
#   bash scripts/web.sh --bench   builds, runs the kernel benchmark under node
#                                 and in headless Chromium, and measures the
#                                 bytes of the first load, the page's CPU on
#                                 calm water and with waves, and its memory
#                                 before and after big files and GIFs
set -euo pipefail
cd "$(dirname "$0")/.."
action=${1:---serve}

case $action in
  --serve | --build) bash scripts/setup-debian.sh --web-only ;;
  *) bash scripts/setup-debian.sh --web-tests ;;
esac
# Debian's emscripten finds its JavaScript optimiser's parser (acorn) here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Temporaries of this run, removed however it ends.
temporaries=()
cleanup() {
  if [[ ${#temporaries[@]} -gt 0 ]]; then rm -rf "${temporaries[@]}"; fi
}
trap cleanup EXIT

# `build page`: configures build-web/ for the site alone and builds it;
# `build all`: with the core's tests and the kernel benchmark too, which
# need googletest's sources (setup-debian.sh --web-tests).
build() {
  local checks=OFF
  [[ $1 == all ]] && checks=ON
  cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
    -DKT_BUILD_TESTS=$checks -DKT_BUILD_BENCH=$checks
  if [[ $1 == all ]]; then
    cmake --build build-web -j2
  else
    cmake --build build-web -j2 --target kieselteich_site
  fi
}

# The page's linters and tests: what web/package-lock.json pins (ESLint,
# stylelint, html-validate, playwright-core, which drives Debian's Chromium,
# and puppeteer-core, which drives Debian's Firefox ESR; neither downloads a
# browser), then node's test runner.
# They compare with the desktop runner where build/cli/kieselteich-cli is
# built, and say so where it is not.
npm_install() {
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
    npm ci --ignore-scripts --no-audit --no-fund)
}

# The benchmark page in headless Chromium (Debian's; nothing is downloaded):
# its lines arrive on the console, and the run ends at its last one.
bench_in_chromium() {
  local profile log pid
  profile=$(mktemp -d)
  temporaries+=("$profile")
  log=$(mktemp)
  temporaries+=("$log")
  chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --user-data-dir="$profile" \
    --enable-logging=stderr --v=0 "file://$PWD/build-web/kernels_bench.html" 2>"$log" &
  pid=$!
  for _ in $(seq 600); do
    grep -q '"done"' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sed -n 's/.*CONSOLE.*"\(.*\)", source.*/\1/p' "$log" | grep -v '^done$'
  grep -q '"done"' "$log" || { echo "the benchmark page did not finish" >&2; return 1; }
}

case $action in
  --serve)
    build page
    port=${PORT:-8000}
    echo "Kieselteich: http://127.0.0.1:$port/ (Ctrl+C ends)"
    exec python3 web/serve.py --port "$port" build-web/site
    ;;
  --build)
    build page
    ;;
  --test)
    build all
    ctest --test-dir build-web --output-on-failure -j2
    npm_install
    (cd web && npm run --silent lint)
    (cd web && node --test e2e/)
    ;;
  --bench)
    build all
    echo "node $(node --version):"
    node build-web/kernels_bench.js
    echo "$(chromium --version 2>/dev/null):"
    bench_in_chromium
    npm_install
    (cd web && node e2e/page_bytes.mjs)
    (cd web && node e2e/page_cpu.mjs "${KT_CPU_SECONDS:-30}")
    (cd web && node e2e/page_memory.mjs)
    ;;
  *)
    echo "usage: bash scripts/web.sh [--build | --test | --bench]" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Installs the Debian 12 packages Kieselteich needs to build, run and test,
# skipping those already there. Uses sudo when not run as root.
#   (no option)   the desktop program, its tests, benchmarks and checks
#   --web         that and what the page and its tests need (scripts/test.sh)
#   --web-only    only what the page needs to build (scripts/web.sh --build):
#                 no Qt, valgrind, clang-tidy or Xvfb
#   --web-tests   only what the page and its tests need (scripts/web.sh --test)
# KT_SKIP_SETUP=1 skips it all (scripts/test.sh --no-setup).
set -euo pipefail
[[ "${KT_SKIP_SETUP:-}" == 1 ]] && exit 0

desktop_packages=(
  build-essential cmake ninja-build
  libpng-dev libgif-dev libstb-dev qt6-base-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core
  clang-14 libclang-rt-14-dev clang-tidy valgrind
)
# emscripten (with node) and stb_image's header build the page; googletest's
# sources, the host's compiler and libpng build its checks; Chromium, Firefox
# ESR (the second engine the page is tested in) and npm run the page's tests
# and linters.
page_packages=(cmake ninja-build python3 emscripten nodejs libstb-dev)
page_test_packages=(googletest build-essential libpng-dev chromium firefox-esr fonts-dejavu-core)
case "${1:-}" in
  "") packages=("${desktop_packages[@]}") ;;
  --web) packages=("${desktop_packages[@]}" "${page_packages[@]}" "${page_test_packages[@]}") ;;
  --web-only) packages=("${page_packages[@]}") ;;
  --web-tests) packages=("${page_packages[@]}" "${page_test_packages[@]}") ;;
  *) echo "usage: scripts/setup-debian.sh [--web | --web-only | --web-tests]" >&2; exit 2 ;;
esac
# Debian's nodejs comes without npm; a Node.js that carries its own keeps it.
if [[ "${1:-}" == --web || "${1:-}" == --web-tests ]] && ! command -v npm >/dev/null; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

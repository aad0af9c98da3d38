#!/usr/bin/env bash
# Installs the Debian 12 packages Kieselteich needs to build, run and test,
# skipping those already there. Uses sudo when not run as root. With --web,
# also what the WebAssembly build and its tests need (scripts/web.sh).
# KT_SKIP_SETUP=1 skips it all (scripts/test.sh --no-setup).
set -euo pipefail
[[ "${KT_SKIP_SETUP:-}" == 1 ]] && exit 0

packages=(
  build-essential cmake ninja-build
  libpng-dev libgif-dev qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core
  clang-14 libclang-rt-14-dev clang-tidy valgrind
)
web_packages=(emscripten nodejs chromium python3)
if [[ "${1:-}" == "--web" ]]; then
  packages+=("${web_packages[@]}")
  # Debian's nodejs comes without npm; a Node.js that carries its own keeps it.
  command -v npm >/dev/null || packages+=(npm)
fi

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

#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need. Safe to run again.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev zlib1g-dev libzip-dev
  binutils-m68k-linux-gnu
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libimgui-dev libstb-dev fonts-lato liblz4-dev
  xvfb xauth libgl1-mesa-dri
  dpkg-dev file desktop-file-utils man-db
  clang-format
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

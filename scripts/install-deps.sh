#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, only when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config gettext
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  libftdi1-dev libusb-1.0-0-dev libgtest-dev libgmock-dev libbenchmark-dev
  # the command line, and the converter its benchmark compares against
  libcli11-dev srecord
  # the package and its checks
  dpkg-dev lintian desktop-file-utils appstream
  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the Windows build and its tests under Wine (scripts/test-windows.sh); GoogleTest's
  # sources for the cross build; JSON for the core
  g++-mingw-w64-x86-64-posix wine64 googletest nlohmann-json3-dev
  # the window's Windows installer (scripts/package-windows-window.sh)
  nsis
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

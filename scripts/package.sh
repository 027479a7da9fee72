#!/usr/bin/env bash
# Builds the Debian package into build-pkg/ (or $BUILD_DIR): a release build with Debian's
# hardening flags, stripped, dependencies found by dpkg-shlibdeps. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
build="${BUILD_DIR:-build-pkg}"
# Every hardening Debian knows, bind-now included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBREL_TESTS=OFF -DOMBREL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build" --parallel "${JOBS:-2}" >&2
rm -f "$build"/ombrel-manager_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$PWD/$build"/ombrel-manager_*.deb

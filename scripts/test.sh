#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test headless;
# builds the command-line tool and the core for Windows and runs their tests under Wine;
# runs every fuzz target over its corpus and then for a fixed 25 s each; then builds and
# runs the same suite again under AddressSanitizer and UndefinedBehaviorSanitizer, stopping
# at the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

BUILD_DIR=build scripts/build.sh -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON
ctest --test-dir build --output-on-failure --timeout 300 -j2

# The Windows build (MinGW-w64): the core's and ombrel.exe's tests under Wine, ombrel.exe
# compared with the Linux tool just built, and the ZIP download.
scripts/test-windows.sh

# A target that no longer builds, stops on its corpus or finds a fault fails the run.
fuzz/run.sh all 25

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
BUILD_DIR=build-asan scripts/build.sh -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON \
  -DOMBREL_SANITIZE=ON -DOMBREL_BENCH=OFF
ctest --test-dir build-asan --output-on-failure --timeout 600 -j2

# The Debian package: built as the README says, then checked (lintian, desktop entry,
# AppStream metadata, and the unpacked program finding its catalog).
deb="$(scripts/package.sh)"
scripts/check-package.sh "$deb"

#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
BUILD_DIR=build scripts/build.sh -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON
ctest --test-dir build --output-on-failure --timeout 300

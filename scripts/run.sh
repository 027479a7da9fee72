#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Pass --simulate to run on the
# built-in simulated unit instead of a real adapter.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
OMBREL_TESTS_ARG=(-DOMBREL_TESTS=OFF -DOMBREL_BENCH=OFF)
BUILD_DIR=build-run scripts/build.sh "${OMBREL_TESTS_ARG[@]}"
exec build-run/app/ombrel-manager "$@"

#!/usr/bin/env bash
# ThreadSanitizer over the production station's parallel paths: a build of the core, the
# command-line tool and the libusb stand-in with -fsanitize=thread (no window, no Qt) in
# build-tsan/, then the tests that run workers side by side: the station's parts
# (cli_unit_tests), its workers over the stand-in and the real libftdi1 in one process
# (station_standin_tests), and the tool itself as a station on simulated units and on
# emulated chips (cli_tests, CliStation*). Not part of scripts/test.sh: the extra build takes
# several minutes on two cores. Any report of a data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-tsan}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON -DOMBREL_BENCH=OFF \
  -DOMBREL_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${JOBS:-2}" \
  --target cli_unit_tests station_standin_tests cli_tests ombrel ombrel_usbemu ombrel_d2xxemu
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
"$build/tests/cli_unit_tests"
LD_LIBRARY_PATH="$PWD/$build/usbemu" "$build/tests/station_standin_tests"
"$build/tests/cli_tests" --gtest_filter='CliStation*'
echo "ThreadSanitizer: no data race in the station's parallel paths"

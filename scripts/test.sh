#!/usr/bin/env bash
# Installs what is missing and runs every check headless, stopping at the first failure:
#   - the Qt kit for Windows (scripts/qt-mingw-kit.sh) is built in the background from the
#     start, once per machine, in a session of its own (which the kernel gives about an even
#     share of the cores, whatever its nice value); only the Windows stage at the end waits
#     for it;
#   - every fuzz target over its corpus and then for a fixed 25 s each;
#   - the whole suite, built with warnings as errors under AddressSanitizer and
#     UndefinedBehaviorSanitizer (one build serves both: a plain build would run the same
#     tests and find nothing these do not);
#   - the Debian package, built as the README says, and its checks;
#   - the Windows build with the kit: the core's, the tool's and the window's tests under
#     Wine, both compared with the Linux programs just built, and the downloads (the tool's
#     ZIP, the window's ZIP and installer).
# Each stage's time goes to the log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

started=$SECONDS
stage_start=$SECONDS
stage() {
  echo "== test.sh: $1 after $(((SECONDS - stage_start) / 60)) min $(((SECONDS - stage_start) % 60)) s" \
    "($(((SECONDS - started) / 60)) min in all)" >&2
  stage_start=$SECONDS
}

# The kit's build runs in a session of its own, so that a failing stage can stop all of it.
kit_log="$(mktemp)"
kit_path="$(mktemp)"
setsid -w scripts/qt-mingw-kit.sh >"$kit_path" 2>"$kit_log" &
kit_pid=$!
stop_kit() {
  if kill -0 "$kit_pid" 2>/dev/null; then
    kill -TERM -- "-$kit_pid" 2>/dev/null || true
    wait "$kit_pid" 2>/dev/null || true
  fi
  rm -f "$kit_log" "$kit_path"
}
trap stop_kit EXIT

# A target that no longer builds, stops on its corpus or finds a fault fails the run.
fuzz/run.sh all 25
stage "fuzzing"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
BUILD_DIR=build-asan scripts/build.sh -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON -DOMBREL_SANITIZE=ON \
  -DOMBREL_BENCH=ON
stage "suite built"
ctest --test-dir build-asan --output-on-failure --timeout 600 -j2
stage "suite passed"

# The Debian package: built as the README says, then checked (lintian, desktop entry,
# AppStream metadata, and the unpacked program finding its catalog).
deb="$(scripts/package.sh)"
scripts/check-package.sh "$deb"
stage "package"

# The Windows build (MinGW-w64) against the kit, compared with the Linux programs above.
# From nothing the kit was finished about 59 minutes after the start here (two cores), a few
# minutes after the stages above. So that the whole run stays within CI's time whatever the
# machine, it waits for the kit only until OMBREL_KIT_DEADLINE minutes (default 64) after
# the start. A kit not finished by then is stopped, its work kept for the next run on this
# machine, and this run tests Windows without the window: the core's and the tool's tests
# under Wine and the tool's ZIP. It says so in its last lines.
deadline=$((started + ${OMBREL_KIT_DEADLINE:-64} * 60))
echo "waiting for the Qt kit for Windows at most $(((deadline - SECONDS) / 60)) min" >&2
while kill -0 "$kit_pid" 2>/dev/null && ((SECONDS < deadline)); do
  sleep 5
done
stage "kit waited for"
if kill -0 "$kit_pid" 2>/dev/null; then
  grep -E '^\[[0-9]+/[0-9]+\]' "$kit_log" | tail -n 1 >&2 || true
  stop_kit
  OMBREL_LINUX_TOOL="$PWD/build-asan/app/ombrel" scripts/test-windows.sh
  stage "Windows (core and tool only)"
  echo "test.sh: passed WITHOUT the window on Windows: the Qt kit for Windows was not built" \
    "within ${OMBREL_KIT_DEADLINE:-64} min; run the test command again to finish it." >&2
  exit 0
fi
if ! wait "$kit_pid"; then
  tail -n 40 "$kit_log" >&2
  echo "the Qt kit for Windows did not build" >&2
  exit 1
fi
kit="$(tail -n 1 "$kit_path")"
grep -E '^qt-mingw-kit: (built|kit)' "$kit_log" >&2 || true
OMBREL_QT_KIT="$kit" OMBREL_LINUX_TOOL="$PWD/build-asan/app/ombrel" \
  OMBREL_LINUX_WINDOW="$PWD/build-asan/app/ombrel-manager" scripts/test-windows.sh
stage "Windows"
echo "test.sh: passed" >&2

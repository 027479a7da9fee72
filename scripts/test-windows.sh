#!/usr/bin/env bash
# Builds the core, the command-line tool (where it builds for Windows) and their tests with
# MinGW-w64 into build-win/ (or $BUILD_DIR), runs the tests under Wine and makes the tool's
# ZIP download. A test that fails, or one that cannot start, fails the script. Extra
# arguments go to cmake.
#
# With OMBREL_QT_KIT set to a Qt kit for MinGW (scripts/qt-mingw-kit.sh), the same tree
# (build-win-window/ by default) builds the window too: after the core's tests, the
# window's run through scripts/test-window-windows.sh, and scripts/package-windows-window.sh
# makes and checks the window's ZIP and installer. The core and the tool are compiled once
# for both.
set -euo pipefail
cd "$(dirname "$0")/.."
kit="${OMBREL_QT_KIT:-}"
if [ -n "$kit" ]; then
  build="${BUILD_DIR:-build-win-window}"
else
  build="${BUILD_DIR:-build-win}"
fi
mkdir -p "$build"
build="$(cd "$build" && pwd)"

# Wine keeps its Windows folder tree inside the build tree; the first start creates it.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# ombrel.exe is compared with the Linux tool where the native build has one.
linux_tool="${OMBREL_LINUX_TOOL:-$PWD/build/app/ombrel}"
[ -x "$linux_tool" ] || linux_tool=""
if [ -n "$kit" ]; then
  # Exactly as scripts/test-window-windows.sh configures, so that its run changes nothing.
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$kit/lib/cmake/Qt6/qt.toolchain.cmake"
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DOMBREL_WINDOW=ON)
else
  toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
fi
# Optimised as released, without debug information: the downloads are stripped, and debug
# information would cost a third of the build's time.
cmake -S . -B "$build" -G Ninja --no-warn-unused-cli "${toolchain[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DOMBREL_WERROR=ON -DOMBREL_TESTS=ON \
  -DOMBREL_LINUX_TOOL="$linux_tool" "$@" >/dev/null

# What the Windows build has: the core libraries, the tool and the tests, with a kit the
# window and its tests as well. The tool's ZIP is made once, below.
mapfile -t targets < <(cmake --build "$build" --target help |
  sed -n 's/^\([a-z0-9_]*_tests\|ombrel\|ombrel-manager\|ombrel_[a-z0-9_]*\): phony$/\1/p' |
  grep -vx ombrel_tool_zip | sort -u)
echo "building: ${targets[*]}"
nice -n 10 cmake --build "$build" --parallel "${JOBS:-2}" --target "${targets[@]}"

# The Wine prefix made once, before tests start in parallel.
wine="$(sed -n 's/^OMBREL_WINE:FILEPATH=//p' "$build/CMakeCache.txt")"
[ -n "$wine" ] || { echo "no wine64 found (Debian package wine64)" >&2; exit 1; }
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init
# The window's test programs (label "window") need the kit's DLLs and fonts; they run below.
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"${JOBS:-2}" -LE window

# The download: ombrel-5.32-win64.zip with the program, its catalog, README and licences.
if [ -n "$kit" ]; then
  # CPack in the window's tree packs the window's download (below).
  cmake --build "$build" --target ombrel_tool_zip >/dev/null
else
  (cd "$build" && cpack -G ZIP >/dev/null)
fi
zip="$build/ombrel-5.32-win64.zip"
listing="$(cmake -E tar tf "$zip")"
for f in ombrel.exe locale/en/LC_MESSAGES/default.mo README.txt LICENSES.txt; do
  grep -qx "ombrel-5.32-win64/$f" <<<"$listing" || { echo "$zip lacks $f" >&2; exit 1; }
done
echo "$zip"

if [ -n "$kit" ]; then
  BUILD_DIR="$build" scripts/test-window-windows.sh "$kit" -DOMBREL_LINUX_TOOL="$linux_tool" "$@"
  scripts/package-windows-window.sh "$build" "$kit"
fi

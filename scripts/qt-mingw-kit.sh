#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64) from Debian's own Qt sources of exactly the host Qt's
# version, and prints the kit's folder as its last line on stdout:
#
#   kit="$(scripts/qt-mingw-kit.sh | tail -1)"
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$kit/lib/cmake/Qt6/qt.toolchain.cmake"
#
# The kit holds Qt Base as the window needs it: Core, Gui, Widgets and Test as DLLs, the
# `windows`, `offscreen` and `minimal` platform plugins, the `windowsvista` style,
# the GIF and ICO image plugins, and MinGW's C++ runtime DLLs in bin/. It lives outside the checkout, in
# ${OMBREL_KIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrel-kits}/qt-<version>-mingw-<hash>,
# <hash> being the start of this script's SHA-256: a kit is built once per machine and built
# again when this script changes. A kit counts as finished only once its marker file is
# written, last; an interrupted run is simply run again. Sources and build trees stay in a
# work-… folder beside the kits, so a changed script rebuilds only what its change touches.
# Everything but the kit's path goes to stderr. Builds at the lowest priority, JOBS (2) jobs.
set -euo pipefail

log() { echo "qt-mingw-kit: $*" >&2; }
die() {
  log "$*"
  exit 1
}
quiet() { nice -n 19 "$@" >&2; }

script="$(readlink -f "${BASH_SOURCE[0]}")"
jobs="${JOBS:-2}"
triplet=x86_64-w64-mingw32
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

# What building needs, installed only when missing: the host Qt (its tools run during the
# build), the compilers, and dpkg-source with the archive's keys for the source download.
need=(qt6-base-dev cmake ninja-build perl dpkg-dev xz-utils debian-archive-keyring
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  log "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
fi

# The Qt the kit is built from: the host's, to the Debian revision.
base_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
# '+' and '~' are regex characters to parts of Qt's CMake code; kept out of every path.
version_tag="$(tr '+~:' '___' <<<"$base_version")"
hash="$(sha256sum "$script" | cut -c1-12)"
cache="${OMBREL_KIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrel-kits}"
kit="$cache/qt-$version_tag-mingw-$hash"
work="$cache/work-qt-$version_tag-mingw"
marker="$kit/.ombrel-kit-complete"
expected_marker="$(printf 'qt6-base %s\nscript %s\n' "$base_version" "$hash")"

kit_complete() { [ -f "$marker" ] && [ "$(cat "$marker")" = "$expected_marker" ]; }

if kit_complete; then
  log "kit in place"
  echo "$kit"
  exit 0
fi

# One build per version at a time; a second caller waits and then finds the kit finished.
mkdir -p "$work"
exec 9>"$work/lock"
if ! flock -n 9; then
  log "another build of this kit is running; waiting for it"
  flock 9
fi
if kit_complete; then
  echo "$kit"
  exit 0
fi

# Debian's source packages, fetched with apt against a list of our own: the archive and suites
# of the system's deb entries as deb-src, with the same keys, so apt checks every file against
# the archive's signed index while the system's sources, lists and caches stay untouched.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
system_sources=/etc/apt/sources.list.d/debian.sources
[ -f "$system_sources" ] || die "$system_sources not found: no Debian archive to fetch from"
awk '/^Types:/ { $0 = "Types: deb-src" } { print }' "$system_sources" \
  >"$apt_dir/sources.list.d/debian-src.sources"
grep -q '^Signed-By:' "$apt_dir/sources.list.d/debian-src.sources" ||
  die "$system_sources names no Signed-By keyring"
apt_private=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list"
  -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")

fetched_index=""
# fetch_source <source package> <version> <folder>: the unpacked source with Debian's patches.
fetch_source() {
  local package="$1" version="$2" dest="$3"
  [ -d "$dest" ] && return 0
  if [ -z "$fetched_index" ]; then
    log "reading the archive's source index"
    apt-get "${apt_private[@]}" -qq update >&2
    fetched_index=yes
  fi
  local download="$work/download"
  mkdir -p "$download"
  log "fetching $package $version"
  (cd "$download" && apt-get "${apt_private[@]}" -q --only-source --download-only \
    source "$package=$version" >&2)
  local unpack="$dest.partial"
  rm -rf "$unpack"
  mkdir -p "$unpack"
  (cd "$unpack" && dpkg-source -x "$download/${package}_${version#*:}.dsc" tree >&2)
  mv "$unpack/tree" "$dest"
  rm -rf "$unpack"
}

mkdir -p "$work/src" "$work/build"
fetch_source qt6-base "$base_version" "$work/src/qtbase"

# Unfinished or from an older script: started again from nothing.
rm -rf "$kit"
mkdir -p "$kit"

# The cross toolchain goes into the kit, because Qt's own toolchain file in the kit loads it.
# The C++ runtime stays a set of DLLs (copied into bin/ below), as in Qt's own MinGW builds.
cat >"$kit/mingw-w64.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# Qt Base: what the window and its tests use, nothing else. The host Qt's tools (moc, rcc,
# uic) run during the build, so the Windows build has to match the host version exactly.
base_options=(
  -DCMAKE_TOOLCHAIN_FILE="$kit/mingw-w64.cmake"
  -DCMAKE_INSTALL_PREFIX="$kit"
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  # No OpenGL. On Windows Qt turns on dynamic OpenGL by default, and only this switch turns it
  # off; FEATURE_opengl=OFF alone does not.
  -DINPUT_opengl=no
  # Debian's source leaves out 3rdparty/wintab, which tablet input on Windows is built from.
  -DFEATURE_tabletevent=OFF
  # The separate direct2d platform plugin: the window runs on the windows plugin, whose
  # DirectWrite font engine needs only the direct2d feature. A tenth of the kit's build time.
  -DFEATURE_direct2d1_1=OFF
  # Modules the window does not use.
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_jpeg=OFF
  # Qt's bundled copies of its libraries, never a MinGW package's, so no further DLLs.
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_libb2=OFF
  -DFEATURE_system_textmarkdownreader=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_icu=OFF
)

# build_module <name> <cmake options…>: configured afresh (no options left over from an older
# script), built, installed into the kit.
build_module() {
  local name="$1"
  shift
  local tree="$work/build/$name"
  mkdir -p "$tree"
  rm -f "$tree/CMakeCache.txt"
  log "configuring $name"
  quiet cmake -S "$work/src/$name" -B "$tree" -G Ninja "$@"
  log "building $name ($jobs jobs, nice 19)"
  local start=$SECONDS
  quiet cmake --build "$tree" --parallel "$jobs"
  log "built $name in $(((SECONDS - start) / 60)) min"
  quiet cmake --install "$tree"
}

build_module qtbase "${base_options[@]}"

# MinGW's runtime DLLs beside Qt's, so that bin/ on the DLL path is all a program needs.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found="$("$triplet-g++-posix" -print-file-name="$dll")"
  [ -f "$found" ] || die "MinGW runtime $dll not found"
  cp "$found" "$kit/bin/"
done

echo "$expected_marker" >"$marker.partial"
mv "$marker.partial" "$marker"
log "kit complete: $(du -sh "$kit" | cut -f1)"
echo "$kit"

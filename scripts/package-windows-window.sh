#!/usr/bin/env bash
# Makes the window's two Windows downloads in BUILD_DIR and checks them under Wine:
#
#   ombrel-manager-5.32-win64.zip        one folder, to unpack anywhere and start from there
#   ombrel-manager-5.32-win64-setup.exe  the same folder's installer for one user (NSIS)
#
#   bash scripts/package-windows-window.sh build-win-window "$(scripts/qt-mingw-kit.sh | tail -1)"
#
# BUILD_DIR is the window tree that scripts/test-window-windows.sh configures with KIT; the
# download's three targets (ombrel-manager, ombrel, the catalog) are built here if missing.
# What goes into both is set in packaging/windows/window/. The checks, in a Wine prefix inside
# BUILD_DIR (the one test-window-windows.sh uses), with no Qt kit on Wine's DLL path and Qt's
# Windows platform (not the offscreen one): the ZIP holds exactly the expected files, every
# program and DLL stripped; unpacked into a folder named with umlauts, ombrel-manager.exe
# --simulate --self-test prints the English log and ends with 0, and ombrel.exe speaks
# English; the installer, silent, installs into the user's %LOCALAPPDATA%\Programs the ZIP's
# files plus the uninstaller, a Start-menu shortcut to the program and an uninstall entry
# under HKCU (none under HKLM); the installed program passes the same self-test; the
# uninstaller that entry names, silent, removes the folder, the shortcut and the entry and
# leaves the program's preferences. Any failed check fails the script. The two files' paths
# are the last lines on stdout.
#
# Cost on a warm tree: 32 s of CPU, 45 s on 2 shared cores (up to 95 s when other builds
# keep them busy). Of that, cpack 38 s (the installer's LZMA compression 25 s of CPU; zlib
# would take 6 s and make it 12.4 MB instead of 9 MB) and Wine 6 s (twelve short starts, ~3 s
# of it waiting for the uninstaller, which runs on from a copy of itself).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 2 ] || {
  echo "usage: $0 BUILD_DIR KIT" >&2
  exit 2
}
build="$(cd "$1" && pwd)"
kit="$(cd "$2" && pwd)"
cache="$build/CMakeCache.txt"
if ! grep -qsx 'OMBREL_WINDOW:BOOL=ON' "$cache"; then
  echo "$build is no configured window tree (scripts/test-window-windows.sh makes one)" >&2
  exit 1
fi
tree_qt="$(sed -n 's/^Qt6_DIR:PATH=//p' "$cache")"
[ "$(readlink -f "$tree_qt")" = "$(readlink -f "$kit/lib/cmake/Qt6")" ] || {
  echo "$build is configured with the Qt of $tree_qt, not with the kit $kit" >&2
  exit 1
}
command -v makensis >/dev/null || {
  echo "no makensis (Debian package nsis; scripts/install-deps.sh installs it)" >&2
  exit 1
}
wine="$(sed -n 's/^OMBREL_WINE:FILEPATH=//p' "$cache")"
[ -n "$wine" ] || {
  echo "no wine64 found (Debian package wine64)" >&2
  exit 1
}
objdump="$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$cache")"

logs="$build/package-logs"
mkdir -p "$logs"
start=$SECONDS
nice -n 10 cmake --build "$build" --parallel "${JOBS:-2}" \
  --target ombrel-manager ombrel ombrel_catalog >"$logs/build.log" 2>&1 || {
  tail -30 "$logs/build.log" >&2
  echo "building the download's programs failed (log: $logs/build.log)" >&2
  exit 1
}
echo "targets built in $((SECONDS - start)) s"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")"
name="ombrel-manager-$version-win64"
zip="$build/$name.zip"
setup="$build/$name-setup.exe"
rm -f "$zip" "$setup"
start=$SECONDS
(cd "$build" && nice -n 10 cpack -G "ZIP;NSIS") >"$logs/cpack.log" 2>&1 || {
  tail -20 "$logs/cpack.log" >&2
  echo "cpack failed (log: $logs/cpack.log)" >&2
  exit 1
}
echo "packed in $((SECONDS - start)) s"
for f in "$zip" "$setup"; do
  [ -f "$f" ] || {
    echo "cpack made no $f (log: $logs/cpack.log)" >&2
    exit 1
  }
done

failures=()
fail() {
  echo "FAILED: $*" >&2
  failures+=("$*")
}

# The folder's files, the same in the ZIP and, with the uninstaller, where the installer puts
# them. The kit's offscreen platform, its Test DLL and its image plugins are not among them.
expected_files="$(sort <<'EOF'
LICENSES.txt
README.txt
Qt6Core.dll
Qt6Gui.dll
Qt6Widgets.dll
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
licenses/GCC-runtime-copyright.txt
licenses/GPL-3.0.txt
licenses/LGPL-3.0.txt
licenses/Qt-copyright.txt
licenses/mingw-w64-copyright.txt
licenses/qt-mingw-kit.sh
locale/en/LC_MESSAGES/default.mo
ombrel-manager.exe
ombrel.exe
platforms/qwindows.dll
styles/qwindowsvistastyle.dll
EOF
)"
# compare_files WHAT EXPECTED ACTUAL: both lists sorted, one path a line.
compare_files() {
  if [ "$2" != "$3" ]; then
    diff <(echo "$2") <(echo "$3") | sed -n 's/^</  missing:/p; s/^>/  unexpected:/p' >&2 || true
    fail "$1 does not hold the expected files"
  fi
}
listing="$(cmake -E tar tf "$zip" | grep -v '/$' | sort)"
# shellcheck disable=SC2001 # the folder's name before every line
compare_files "$zip" "$(sed "s|^|$name/|" <<<"$expected_files")" "$listing"

# Wine as a user's Windows has it: no kit on the DLL path, no Qt variables, no display.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH DISPLAY WAYLAND_DISPLAY
while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^WINEQT_' || true)
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
install_dir="$user_dir/AppData/Local/Programs/Ombrel-Manager"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ombrel-Manager.lnk"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrel-Manager'
preferences_key='HKCU\Software\tessaro'

# Whatever an interrupted run left behind, so that every check below sees this run's work.
rm -rf "$install_dir" "$shortcut"
for key in "HKCU\\$uninstall_key" "$preferences_key"; do
  "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
done

# self_test FOLDER: the window in FOLDER starts on the simulated unit, finds its catalog
# (English log) and Qt's Windows platform beside it, and ends with 0.
expected_log='------ Search Ports ------
1 Ports found:
1. port-ID: 3166202780
-----------------------------------'
self_test() {
  local status=0 log
  log="$("$wine" "$1/ombrel-manager.exe" --simulate --self-test 2>/dev/null | tr -d '\r')" ||
    status=$?
  if [ "$status" -ne 0 ] || [ "$log" != "$expected_log" ]; then
    echo "$log" >&2
    fail "ombrel-manager.exe --simulate --self-test in $1: exit $status"
  else
    echo "self-test passed in $1"
  fi
}

start=$SECONDS
check="$build/package-check"
unpacked="$check/Prüfstand Süd"
rm -rf "$check"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
folder="$unpacked/$name"
while IFS= read -r f; do
  case "$f" in *.exe | *.dll) ;; *) continue ;; esac
  [ -f "$folder/$f" ] || continue # missing: named by the listing's check
  if "$objdump" -h "$folder/$f" | grep -q ' \.debug_'; then fail "$f is not stripped"; fi
done <<<"$expected_files"
self_test "$folder"
status=0
tool_log="$("$wine" "$folder/ombrel.exe" list 2>&1 | tr -d '\r')" || status=$?
no_driver='ombrel: The FTDI D2XX driver is not installed (get it from https://ftdichip.com/drivers/d2xx-drivers/).'
if [ "$status" -ne 3 ] || [ "$tool_log" != "$no_driver" ]; then
  fail "ombrel.exe list in $folder without the driver (English, exit 3): exit $status, $tool_log"
fi

# The installer as a user runs it, silently, into its default folder.
status=0
"$wine" "$setup" /S || status=$?
[ "$status" -eq 0 ] || fail "$setup /S: exit $status"
if [ -d "$install_dir" ]; then
  compare_files "$install_dir" "$(sort <<<"$expected_files"$'\nUninstall.exe')" \
    "$(cd "$install_dir" && find . -type f | sed 's|^\./||' | sort)"
  self_test "$install_dir"
else
  fail "nothing installed in $install_dir"
fi
# The link keeps its target's path, in UTF-16 and in the ANSI code page.
if ! tr -d '\000' <"$shortcut" 2>/dev/null |
  grep -aqF 'AppData\Local\Programs\Ombrel-Manager\ombrel-manager.exe'; then
  fail "no Start-menu shortcut to the program: $shortcut"
fi
entry="$("$wine" reg query "HKCU\\$uninstall_key" 2>/dev/null | tr -d '\r')" || true
windows_dir="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Ombrel-Manager"
for value in "DisplayName +REG_SZ +Ombrel-Manager" "DisplayVersion +REG_SZ +${version//./\\.}" \
  "Publisher +REG_SZ +tessaro" "InstallLocation +REG_SZ +${windows_dir//\\/\\\\}" \
  "UninstallString +REG_SZ +\"${windows_dir//\\/\\\\}\\\\Uninstall\.exe\"" \
  "QuietUninstallString +REG_SZ +\"${windows_dir//\\/\\\\}\\\\Uninstall\.exe\" /S"; do
  grep -Eq "^ +$value\$" <<<"$entry" || fail "uninstall entry lacks $value: $entry"
done
if "$wine" reg query "HKLM\\$uninstall_key" >/dev/null 2>&1; then
  fail "an uninstall entry under HKLM: the installer is for one user"
fi

# The uninstaller that entry names, silently. It copies itself away and runs on from the
# copy, so its end is the end of every process in the prefix.
status=0
"$wine" "$install_dir/Uninstall.exe" /S || status=$?
[ "$status" -eq 0 ] || fail "Uninstall.exe /S: exit $status"
"$(dirname "$wine")/wineserver" -w
if [ -e "$install_dir" ]; then
  fail "the uninstaller left $install_dir: $(ls -A "$install_dir")"
fi
if [ -e "$shortcut" ]; then fail "the uninstaller left the shortcut $shortcut"; fi
if "$wine" reg query "HKCU\\$uninstall_key" >/dev/null 2>&1; then
  fail "the uninstaller left its uninstall entry"
fi
"$wine" reg query "$preferences_key\\Ombrel5" >/dev/null 2>&1 ||
  fail "the uninstaller removed the program's preferences"
"$wine" reg delete "$preferences_key" /f >/dev/null 2>&1 || true
echo "checked under Wine in $((SECONDS - start)) s"
rm -rf "$check"

if ((${#failures[@]})); then
  echo "package-windows-window: ${#failures[@]} failed:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "package-windows-window: passed ($(du -h "$zip" | cut -f1) ZIP, $(du -h "$setup" | cut -f1) installer)"
echo "$zip"
echo "$setup"

#!/usr/bin/env bash
# Checks a built package: lintian (errors fail; the warnings kept are explained in
# packaging/lintian-overrides-notes.md), the desktop entry and the AppStream metadata, and
# the unpacked programs themselves, started headless on the simulator, which must find
# their English catalog inside the package.
#
#   scripts/check-package.sh PACKAGE.deb
set -euo pipefail
deb="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo "lintian:"
lintian --fail-on error --tag-display-limit 0 "$deb"

dpkg-deb -x "$deb" "$scratch"
desktop-file-validate "$scratch"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml

echo "unpacked program:"
out="$(QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/ombrel-manager" --simulate --self-test 2>/dev/null)"
echo "$out"
# The port search's first line, in English only when the catalog was found.
grep -qx -- "------ Search Ports ------" <<<"$out"

echo "unpacked command-line tool:"
"$scratch/usr/bin/ombrel" --simulate list
# A failure is one English line on stderr: the catalog is found from /usr/bin too.
set +e
err="$("$scratch/usr/bin/ombrel" --simulate --port 1 read 2>&1 >/dev/null)"
code=$?
set -e
echo "$err (exit $code)"
[ "$code" -eq 3 ] && [ "$err" = "ombrel: No adapter with port ID 1 found." ]
# Scripts and stations run it without a display: no Qt Gui or Widgets behind it.
if ldd "$scratch/usr/bin/ombrel" | grep -E "libQt6(Gui|Widgets)"; then
  echo "ombrel links Qt Gui or Widgets" >&2
  exit 1
fi
echo "package checks passed"

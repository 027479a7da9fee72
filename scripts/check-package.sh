#!/usr/bin/env bash
# Checks a built package: lintian (errors fail; the warnings kept are explained in
# packaging/lintian-overrides-notes.md), the desktop entry and the AppStream metadata, and
# the unpacked program itself, started headless on the simulator, which must find its
# English catalog inside the package.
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
echo "package checks passed"

#!/usr/bin/env bash
# Only the window may know about Qt: no source below the front ends, and none of the
# command-line tool, includes a Qt header (Core, Gui or Widgets) or anything of app/ (and
# nothing below the front ends anything of cli/), no library there links Qt, and the
# command-line tool needs no Qt library to start.
#
#   widgets_stay_in_the_window.sh SOURCE_DIR OMBREL_BINARY QT_INCLUDE_DIR...
set -uo pipefail
src="$1"
ombrel="$2"
shift 2
core=(checks dongle firmware locale service settings sim cli)
fault=0

# Every header the two modules offer, by the names an include can use: <QWidget>,
# <qwidget.h>, <QtWidgets/QWidget>, <QtWidgets>.
names=()
for dir in "$@"; do
  case "$(basename "$dir")" in
    QtWidgets | QtGui | QtCore) ;;
    *) continue ;;
  esac
  module="$(basename "$dir")"
  names+=("$module")
  while IFS= read -r file; do
    names+=("$(basename "$file")" "$module/$(basename "$file")")
  done < <(find "$dir" -maxdepth 1 -type f)
done
if ((${#names[@]} < 100)); then
  echo "found no Qt headers in: $*" >&2
  exit 1
fi
pattern="$(printf '%s\n' "${names[@]}" | sed 's/[.]/[.]/g' | paste -sd'|')"

cd "$src"
if hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($pattern)>" \
  --include='*.h' --include='*.cpp' "${core[@]}")"; then
  echo "Qt headers outside the window:" >&2
  echo "$hits" >&2
  fault=1
fi

below=(checks dongle firmware locale service settings sim)
if hits="$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(app|cli)/' \
  --include='*.h' --include='*.cpp' "${below[@]}")"; then
  echo "core sources that reach up into a front end:" >&2
  echo "$hits" >&2
  fault=1
fi

if hits="$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"app/' \
  --include='*.h' --include='*.cpp' cli)"; then
  echo "command-line sources that reach into the window:" >&2
  echo "$hits" >&2
  fault=1
fi

if hits="$(grep -nE 'Qt6::|ombrel_(window|widgets|localisation)\b' \
  $(find "${core[@]}" -name CMakeLists.txt -o -name '*.cmake'))"; then
  echo "core libraries linked to Qt or the window:" >&2
  echo "$hits" >&2
  fault=1
fi

needed="$(readelf -d "$ombrel" | grep NEEDED)"
if grep -E 'libQt6' <<<"$needed" >&2; then
  echo "ombrel links Qt" >&2
  fault=1
fi
grep -q 'libc[.]so' <<<"$needed" || {
  echo "could not read the libraries ombrel needs" >&2
  fault=1
}
exit "$fault"

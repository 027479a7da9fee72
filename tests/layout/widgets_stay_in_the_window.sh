#!/usr/bin/env bash
# Only the window may know about widgets: no source below the front ends includes a Qt Gui
# or Widgets header or anything of app/ or cli/, no library there links Qt Gui or Widgets,
# and the command-line tool does not need them to start.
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
    QtWidgets | QtGui) ;;
    *) continue ;;
  esac
  module="$(basename "$dir")"
  names+=("$module")
  while IFS= read -r file; do
    names+=("$(basename "$file")" "$module/$(basename "$file")")
  done < <(find "$dir" -maxdepth 1 -type f)
done
if ((${#names[@]} < 100)); then
  echo "found no Qt Gui or Widgets headers in: $*" >&2
  exit 1
fi
pattern="$(printf '%s\n' "${names[@]}" | sed 's/[.]/[.]/g' | paste -sd'|')"

cd "$src"
if hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($pattern)>" \
  --include='*.h' --include='*.cpp' "${core[@]}")"; then
  echo "widget or GUI headers outside the window:" >&2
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

if hits="$(grep -nE 'Qt6::(Gui|Widgets|Svg)|ombrel_(window|widgets|localisation)\b' \
  $(find "${core[@]}" -name CMakeLists.txt -o -name '*.cmake'))"; then
  echo "core libraries linked to Qt Gui, Widgets or the window:" >&2
  echo "$hits" >&2
  fault=1
fi

needed="$(readelf -d "$ombrel" | grep NEEDED)"
if grep -E 'libQt6(Gui|Widgets)' <<<"$needed" >&2; then
  echo "ombrel links Qt Gui or Widgets" >&2
  fault=1
fi
grep -q 'libQt6Core' <<<"$needed" || {
  echo "could not read the libraries ombrel needs" >&2
  fault=1
}
exit "$fault"

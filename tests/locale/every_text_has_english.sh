#!/usr/bin/env bash
# Every text the program passes to the look-up `_`, or marks with N_ for a look-up where it
# is shown, has an English entry in the catalog. The few texts that are looked up but shown
# in German on purpose (the catalog has no entry for them) are named below.
#
#   every_text_has_english.sh SOURCE_DIR
set -euo pipefail
cd "$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mapfile -t sources < <(find app cli checks settings firmware service dongle locale sim \
  \( -name '*.cpp' -o -name '*.h' \) | sort)
# The empty text is looked up once on purpose, to see whether a catalog answers.
xgettext --keyword=_ --keyword=N_ --from-code=UTF-8 --language=C++ \
  -o "$scratch/used.pot" "${sources[@]}" 2> >(grep -v -e 'Empty msgid' -e 'gettext("")' \
  -e 'meta information' >&2)
msggrep --invert-match --msgid \
  -e '^OK$' -e '^Timeout\.\.\.$' -e '^---------OK---------$' \
  -e '^%d\. port-ID: %lu$' -e '^Block ok$' -e '^Update: %d$' \
  -o "$scratch/checked.pot" "$scratch/used.pot"
if ! msgcmp locale/en/LC_MESSAGES/default.po "$scratch/checked.pot" 2>"$scratch/report"; then
  echo "texts looked up without an English entry:"
  grep -o 'checked.pot:[0-9]*: this message is used but not defined' "$scratch/report" |
    cut -d: -f2 | while read -r line; do sed -n "$((line - 1))p" "$scratch/checked.pot"; done
  exit 1
fi
echo "every looked-up text has an English entry"

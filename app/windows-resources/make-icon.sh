#!/usr/bin/env bash
# make-icon.sh OUT.ico IMAGE.png...: a Windows icon file holding the PNG images as they are
# (icons with PNG images, which Windows reads since Vista): a 6-byte header, one 16-byte entry
# per image (its size in pixels, 32 bits per pixel, its length and place in the file), then
# the images. Used at build time, so that the icon follows the rendered window icon.
set -euo pipefail
out="$1"
shift

byte() { printf "\\x$(printf %02x $(($1 & 255)))"; }
le16() { byte "$1" && byte $(($1 >> 8)); }
le32() { le16 $(($1 & 65535)) && le16 $(($1 >> 16)); }
# A PNG's width and height are big-endian 32-bit numbers at bytes 16 and 20.
png_number() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }

{
  le16 0 && le16 1 && le16 $#
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    width="$(png_number "$png" 16)"
    height="$(png_number "$png" 20)"
    ((width <= 256 && height <= 256)) || {
      echo "$png: $width x $height, larger than an icon holds" >&2
      exit 1
    }
    length="$(stat -c %s "$png")"
    byte "$width" && byte "$height" # 256 is written as 0
    byte 0 && byte 0                # no palette; reserved
    le16 1 && le16 32               # colour planes; bits per pixel
    le32 "$length" && le32 "$offset"
    offset=$((offset + length))
  done
  cat "$@"
} >"$out.partial"
mv "$out.partial" "$out"

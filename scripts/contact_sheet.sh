#!/usr/bin/env bash
# docs/contact_sheet.png: every picture of the game on one sheet, each with
# its name. The small sprites are shown at twice their size.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in "$root"/cg/*.bmp; do
  convert "$f" "$work/$(basename "$f" .bmp).png"
done
for f in "$root"/assets/builtin/*.bmp; do
  convert "$f" -scale 200% "$work/builtin_$(basename "$f" .bmp).png"
done
mkdir -p "$root/docs"
# ImageMagick's default font may be absent; any font fontconfig knows will do.
font="$(fc-match -f '%{file}' sans)"
# -strip keeps the PNG free of time stamps.
montage -font "$font" -pointsize 14 -label '%t' "$work"/*.png -tile 4x -geometry '400x300>+6+6' \
  -background '#202020' -fill '#e0e0e0' -strip "$root/docs/contact_sheet.png"

#!/usr/bin/env bash
# The README's pictures: scripts/screenshots.sh run twice gives the same
# bytes, and each picture shows its moment (the title prompt, a miss with
# its red banner, the end with the name entry).
set -euo pipefail
source "$(dirname "$0")/lib.bash"
build=$(dirname "$1")
a=$(mktemp -d /tmp/hollowmere-shots-a.XXXXXX) b=$(mktemp -d /tmp/hollowmere-shots-b.XXXXXX)
trap 'rm -rf "$a" "$b"' EXIT
bash "$2/scripts/screenshots.sh" "$build" "$a" >/dev/null
bash "$2/scripts/screenshots.sh" "$build" "$b" >/dev/null
for name in title play end; do
  cmp -s "$a/$name.png" "$b/$name.png" || fail "$name.png differs between two runs"
done
! cmp -s "$a/title.png" "$a/play.png" || fail "the play picture is the title"
count_colour() {  # $1 = png, $2 = geometry, $3 = #RRGGBB; smoothed edges count too
  convert "$1" -crop "$2" +repage -fuzz 35% -fill "$3" -opaque "$3" txt:- | grep -ci "$3" || true
}
[ "$(count_colour "$a/title.png" 398x50+0+118 '#00FFFF')" -gt 100 ] || fail "no title prompt"
[ "$(count_colour "$a/play.png" 398x30+0+8 '#FF0000')" -gt 20 ] || fail "no red MISS banner"
[ "$(e2e_pixel "$a/end.png" 180 233)" = 000080 ] || fail "no name entry at the end"
echo "screenshots: 1 passed, 0 failed"

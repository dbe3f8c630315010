#!/usr/bin/env bash
# docs/title.png, docs/play.png and docs/end.png: the game in its real window
# under Xvfb, driven tick by tick by hollowmere_camera (a seeded generator,
# keys at fixed scene ticks), each picture taken from the X server while the
# game holds still. The same bytes each run.
#   scripts/screenshots.sh [BUILD_DIR [OUT_DIR]]   (OUT_DIR: docs/ by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$root/docs}"
seed=${HOLLOWMERE_SHOT_SEED:-7}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v convert >/dev/null ||
  bash "$root/scripts/deps.sh"
cmake --build "$build" -j "${JOBS:-6}" --target hollowmere_camera >/dev/null

source "$root/tests/e2e/lib.bash"
e2e_setup "$build/tools/hollowmere_camera" "$root"
work=$E2E_DIR
# A record the right answers beat, so the end shows the name entry.
printf 'Hollow\r\n12\r\n1\r\n0\r\n0\r\n' > "$work/dat/my.dat"
mkdir "$work/shots"
(cd / && exec "$work/hollowmere" "$work/shots" "$seed") >"$work/game.log" 2>&1 &
E2E_GAME=$!
window=$(xdotool search --sync --onlyvisible --name 'Quillonby' | head -n1)
for name in title play end; do
  for _ in $(seq 600); do
    [ -e "$work/shots/$name.ready" ] && break
    kill -0 "$E2E_GAME" 2>/dev/null || { cat "$work/game.log" >&2; fail "the camera stopped before $name"; }
    sleep 0.1
  done
  [ -e "$work/shots/$name.ready" ] || fail "no $name picture after 60 s"
  import -window "$window" "$work/$name.png"
  touch "$work/shots/$name.taken"
  # No time stamps or other chunks that change from run to run.
  convert "$work/$name.png" -strip -define png:exclude-chunks=date,time "$out/$name.png"
  echo "$name.png  $(sha256sum < "$out/$name.png" | cut -c1-16)  (scene tick $(cat "$work/shots/$name.ready"))"
done
wait "$E2E_GAME" || fail "the camera ended with status $?"
E2E_GAME=

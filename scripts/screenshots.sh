#!/usr/bin/env bash
# docs/title.png, docs/play.png and docs/end.png: the game in its real window
# under Xvfb, driven tick by tick by hollowmere_camera (a seeded generator,
# keys at fixed scene ticks), each picture taken from the X server while the
# game holds still. The same bytes each run.
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seed=${HOLLOWMERE_SHOT_SEED:-7}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v convert >/dev/null ||
  bash "$root/scripts/deps.sh"
cmake --build "$build" -j "${JOBS:-6}" --target hollowmere_camera >/dev/null

work="$(mktemp -d /tmp/hollowmere-shots.XXXXXX)"
game= xvfb=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/tools/hollowmere_camera" "$work/"
cp -r "$root/cg" "$root/dat" "$work/"
# A record the three right answers beat, so the end shows the name entry.
printf 'Hollow\r\n12\r\n1\r\n0\r\n0\r\n' > "$work/dat/my.dat"
mkdir "$work/shots"

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

(cd / && exec "$work/hollowmere_camera" "$work/shots" "$seed") >"$work/game.log" 2>&1 &
game=$!
window=$(xdotool search --sync --onlyvisible --name 'Quillonby' | head -n1)
for name in title play end; do
  for _ in $(seq 600); do
    [ -e "$work/shots/$name.ready" ] && break
    kill -0 "$game" 2>/dev/null || { cat "$work/game.log" >&2; echo "the camera stopped before $name" >&2; exit 1; }
    sleep 0.1
  done
  [ -e "$work/shots/$name.ready" ] || { echo "no $name picture after 60 s" >&2; exit 1; }
  import -window "$window" "$work/$name.png"
  touch "$work/shots/$name.taken"
  # No time stamps or other chunks that change from run to run.
  convert "$work/$name.png" -strip -define png:exclude-chunks=date,time "$root/docs/$name.png"
  echo "docs/$name.png  $(sha256sum < "$root/docs/$name.png" | cut -c1-16)  (scene tick $(cat "$work/shots/$name.ready"))"
done
wait "$game" || { echo "the camera ended with status $?" >&2; exit 1; }
game=

#!/usr/bin/env bash
# docs/clip.gif: a short game in the real window under Xvfb, recorded from
# the X server: the title, three right answers (thunder and banner), a miss
# and its zombie, then the end with the results and the name entry. Keys are
# typed from outside with xdotool; each answer is worked out from the
# question read off the screen. Waits on what the window shows, not on the
# game's pace. Installs ffmpeg and tesseract when missing.
#   scripts/clip.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
fps=25
out="$root/docs/clip.gif"

need=()
command -v ffmpeg >/dev/null || need+=(ffmpeg)
command -v tesseract >/dev/null || need+=(tesseract-ocr tesseract-ocr-eng)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
bash "$root/scripts/deps.sh"
cmake --build "$build" -j "${JOBS:-6}" --target hollowmere >/dev/null

source "$root/tests/e2e/lib.bash"
e2e_setup "$build/hollowmere" "$root"
recorder=
trap '[ -n "$recorder" ] && kill "$recorder" 2>/dev/null; e2e_teardown' EXIT
# A low record, so that the end shows the name entry.
printf 'Hollow\r\n8\r\n1\r\n0\r\n0\r\n' > "$E2E_DIR/dat/my.dat"
e2e_start_game
eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"  # X Y WIDTH HEIGHT of the client area
xdotool mousemove $((X + 200)) $((Y + 150))
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true

record() {  # $1 = file; lossless, the window's area only
  ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -framerate $fps -video_size "${WIDTH}x${HEIGHT}" \
    -i "$DISPLAY+$X,$Y" -c:v ffv1 "$1" &
  recorder=$!
  sleep 0.5
}
stop_recording() {
  kill -TERM "$recorder"
  wait "$recorder" || true
  recorder=
}

# The sum of the question on screen, once one shows on its own: the cyan
# text of the question line, black on white for the reader.
sum_on_screen() {
  local text
  import -window "$E2E_WINDOW" "$E2E_DIR/q.png"
  text=$(convert "$E2E_DIR/q.png" -crop 398x50+0+118 +repage -fuzz 25% -fill white -opaque '#00FFFF' \
    -fill black +opaque white -negate -resize 300% png:- |
    tesseract stdin stdout --psm 7 -c tessedit_char_whitelist='0123456789+=' 2>/dev/null | tr -d ' \n')
  [[ $text =~ ^([0-9]+)\+([0-9]+)=$ ]] || return 1
  echo $((BASH_REMATCH[1] + BASH_REMATCH[2]))
}
wait_for_sum() {
  local sum
  for _ in $(seq 40); do
    sum=$(sum_on_screen) && { echo "$sum"; return 0; }
    sleep 0.1
  done
  fail "no question on screen"
}
answer() {  # $1 = the number typed on the keypad, then Enter
  local keys=() i
  for ((i = 0; i < ${#1}; i++)); do keys+=("KP_${1:i:1}"); done
  xdotool key --delay 90 "${keys[@]}" KP_Enter
}
entry_shown() {  # Label1's navy background in the name entry panel
  import -window "$E2E_WINDOW" "$E2E_DIR/q.png"
  [ "$(e2e_pixel "$E2E_DIR/q.png" 180 233)" = "000080" ]
}

record "$E2E_DIR/play.mkv"
sleep 2
xdotool key Return
for _ in 1 2 3; do
  sum=$(wait_for_sum)
  sleep 0.4
  answer "$sum"
  sleep 1.2
done
sum=$(wait_for_sum)
sleep 0.4
answer $((sum + 1))
sleep 3
stop_recording

for _ in $(seq 150); do entry_shown && break; sleep 0.5; done
entry_shown || fail "no end screen"
record "$E2E_DIR/end.mkv"
sleep 3
stop_recording

# One palette for the whole clip; each frame stores only what changed.
ffmpeg -nostdin -loglevel error -y -i "$E2E_DIR/play.mkv" -i "$E2E_DIR/end.mkv" -filter_complex \
  "[0:v][1:v]concat=n=2:v=1,split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle" \
  -loop 0 "$out"
size=$(stat -c %s "$out")
echo "docs/clip.gif  ${WIDTH}x${HEIGHT}  $((size / 1024)) KB"
[ "$size" -lt 2000000 ] || fail "the clip is $size bytes, over 2 MB"

# Shared by the scripts that damage the data files: a fresh copy of the data
# for each case, the error box read and closed, and the checks that the game
# still starts after it. Needs lib.bash first.

WX=193 WY=108  # the client area's place on the screen

e2e_fresh_data() {  # $1 = source dir: cg/ and dat/ as shipped, nothing else
  chmod -R u+w "$E2E_DIR/cg" "$E2E_DIR/dat" 2>/dev/null || true
  rm -rf "$E2E_DIR/cg" "$E2E_DIR/dat" "$E2E_DIR/投稿.txt" "$E2E_DIR"/elsewhere
  cp -r "$1/cg" "$1/dat" "$E2E_DIR/"
}

# Starts the game without waiting for its main window (a start-up error box
# comes first); the command runs it, e.g. /usr/bin/time -v.
e2e_launch() {  # $@ = a prefix to the game's command (optional)
  (cd / && exec "$@" "$E2E_DIR/hollowmere") >"$E2E_DIR/game.log" 2>&1 &
  E2E_GAME=$!
}

e2e_stop_game() {  # SIGTERM, then SIGKILL after two seconds
  [ -n "${E2E_GAME:-}" ] || return 0
  kill "$E2E_GAME" 2>/dev/null || true
  local until=$((SECONDS + 2))
  while kill -0 "$E2E_GAME" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.1; done
  kill -KILL "$E2E_GAME" 2>/dev/null || true
  wait "$E2E_GAME" 2>/dev/null || true
  E2E_GAME=
}

# The id of the newest visible window whose name matches (the box on top),
# within $2 seconds: whole ones, not what is left of the current second of
# $SECONDS, and a search that fails (a window went while it looked) is
# tried again.
e2e_window() {  # $1 = name pattern, $2 = seconds
  local until=$((${EPOCHREALTIME/./} + $2 * 1000000)) id
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "${EPOCHREALTIME/./}" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# Sets E2E_BOX to the box's window and E2E_BOX_MS to the milliseconds since
# $1 (a time from date +%s%N) it took to show; fails after five seconds.
e2e_wait_box() {  # $1 = start time in ns
  E2E_BOX=$(e2e_window '^Hollowmere$' 5) || return 1
  E2E_BOX_MS=$((($(date +%s%N) - $1) / 1000000))
}

# Closes the box with Enter, then any box that follows it within a second
# (a missing background is reported again shortly after start-up).
e2e_close_boxes() {  # $1 = window id
  local box=$1 n=0
  while [ -n "$box" ] && [ $n -lt 5 ]; do
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    n=$((n + 1))
    sleep 0.3
    box=$(e2e_window '^Hollowmere$' 1) || box=
  done
  [ -z "$box" ]
}

# Pixels of one colour in a band of the client area on the screen now.
e2e_count() {  # $1 = geometry WxH+X+Y in client coordinates, $2 = #RRGGBB
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  import -window root "$E2E_DIR/count.png"
  convert "$E2E_DIR/count.png" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage txt:- | grep -ci "$2" || true
}

# A digest of the pixels of a band of the client area on the screen now.
e2e_digest() {  # $1 = geometry WxH+X+Y in client coordinates
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  import -window root "$E2E_DIR/digest.png"
  convert "$E2E_DIR/digest.png" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage rgb:- | md5sum
}

# The status line under the scene: level, seconds left, accuracy.
e2e_status_line() { e2e_digest 398x17+0+300; }

# A game started under /usr/bin/time: the game itself is stopped first, so
# that time reports and no game outlives the script.
e2e_stop_timed_game() {
  [ -n "${E2E_GAME:-}" ] || return 0
  local timer=$E2E_GAME
  E2E_GAME=$(pgrep -P "$timer" | head -n1 || true)
  e2e_stop_game
  local until=$((SECONDS + 2))  # time writes its report and ends
  while kill -0 "$timer" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.1; done
  E2E_GAME=$timer
  e2e_stop_game
}

# After the box: the title prompt over the scene and, once Enter is pressed,
# a countdown that runs. The ended game of old showed neither. A game on the
# fast clock needs a shorter wait (E2E_TICK_WAIT seconds) for its next second.
e2e_title_then_countdown() {
  local window aqua before after
  window=$(e2e_window 'Quillonby' 5) || { echo "no main window"; return 1; }
  xdotool mousemove $((WX + 200)) $((WY + 150))
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.4
  aqua=$(e2e_count 398x29+0+128 '#00FFFF')
  [ "$aqua" -gt 100 ] || { echo "no title prompt ($aqua aqua pixels)"; return 1; }
  before=$(e2e_status_line)
  xdotool key Return
  sleep "${E2E_TICK_WAIT:-1.6}"  # the next second of the game's clock ticks within it
  after=$(e2e_status_line)
  [ "$before" != "$after" ] || { echo "the countdown does not run"; return 1; }
}

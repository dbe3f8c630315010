#!/usr/bin/env bash
# A start-up error box does not end the game: with the record file missing
# or holding a bad number, or the normal background missing, the box shows,
# stays open while the timers tick behind it, and once it is closed the title
# prompt stands and Enter starts a countdown. The game runs on a clock 20
# times as fast, so that the waits for its timers are short.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/boxes.bash"
e2e_setup "$1" "$2"
e2e_build_preload "$2" fast_clock
e2e_fast_clock
E2E_TICK_WAIT=0.5  # ten seconds of the game

cases=(
  # name              | damage (run in the game's folder)
  "record_missing     | rm dat/my.dat"
  "record_bad_number  | printf 'Bad\r\n12x\r\n' > dat/my.dat"
  "background_missing | rm cg/tujyo.bmp"
)
passed=0 failed=0
for row in "${cases[@]}"; do
  name=$(echo "${row%%|*}" | xargs) damage=${row#*|}
  e2e_fresh_data "$2"
  (cd "$E2E_DIR" && eval "$damage")
  start=$(date +%s%N)
  e2e_launch env "${E2E_FAST[@]}"
  why=
  if ! e2e_wait_box "$start"; then
    why="no error box"
  elif [ "$E2E_BOX_MS" -gt 1000 ]; then
    why="the error box came after $E2E_BOX_MS ms"
  else
    sleep 0.5  # the box stays open while the timers tick (ten seconds of them)
    e2e_close_boxes "$E2E_BOX" || why="the box did not close"
    [ -n "$why" ] || why=$(e2e_title_then_countdown) || true
  fi
  e2e_stop_game
  if [ -z "$why" ]; then
    passed=$((passed + 1)); echo "ok   $name (box after ${E2E_BOX_MS} ms)"
  else
    failed=$((failed + 1)); echo "FAIL $name: $why"
  fi
done
echo "startup_errors: $passed passed, $failed failed"
[ "$failed" = 0 ]

#!/usr/bin/env bash
# Saving a new record respects the user's files: read-only files (for a user
# who is not root) give the I/O error and stay, links are written through,
# mode and owner stay, a folder without room for a temporary gets the file
# written in place, a stale temporary goes at the start, and of two runs on
# one folder the second cannot replace the first one's record. Every case
# needs a whole 60-second game, so they all run at once, each on a display
# of its own.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/boxes.bash"
BIN=$1 SRC=$2
AS_NOBODY=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
OLD=$'OLD\r\n-1\r\n1\r\n0\r\n0\r\n'  # a record that a game without answers beats

# What the box on top says: error (the stop icon), saved (記録完了！！, the
# narrowest box) or taken (the long message of a record saved meanwhile).
box_kind() {  # $1 = window id
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root "$E2E_DIR/box.png"  # one box at a time on each display
  if [ "$(e2e_pixel "$E2E_DIR/box.png" $((X + 20)) $((Y + 30)))" = E00000 ]; then echo error
  elif [ "$WIDTH" -le 200 ]; then echo saved
  else echo taken; fi
}

# Enter at the title, then the 60 seconds; the name entry shows at the end.
play_to_end() {
  local window
  window=$(e2e_window Quillonby 10) || return 1
  xdotool mousemove $((WX + 200)) $((WY + 150))
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
  xdotool key Return
  local until=$((SECONDS + 80))
  while :; do
    import -window root "$E2E_DIR/end$DISPLAY.png"
    [ "$(e2e_pixel "$E2E_DIR/end$DISPLAY.png" $((WX + 180)) $((WY + 233)))" = 000080 ] && return 0
    [ $SECONDS -lt $until ] || return 1
    sleep 1
  done
}

save_as() {  # $1 = name: typed into the entry, then "SAVE END!!!"
  xdotool mousemove $((WX + 300)) $((WY + 245)) click 1
  xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 40 "$1"
  xdotool mousemove $((WX + 338)) $((WY + 284)) click 1
}

# The boxes the save shows, closed one by one, as "saved error" etc.
boxes_after_save() {
  local kinds=() box
  while box=$(e2e_window '^Hollowmere$' 3); do
    kinds+=("$(box_kind "$box")")
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    sleep 0.5
  done
  echo "${kinds[*]}"
}

game_ended() {  # within five seconds
  local until=$((SECONDS + 5))
  while kill -0 "$E2E_GAME" 2>/dev/null; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.2
  done
}

bytes() { od -An -tx1 "$1" | tr -d ' \n'; }

# ---- The cases: prepare, play, check; a failure prints why. ---------------

case_readonly_record() {
  chmod 755 "$E2E_DIR"; chown -R nobody:nogroup "$E2E_DIR"
  printf '%s' "$OLD" > dat/my.dat; chmod 444 dat/my.dat
  e2e_launch "${AS_NOBODY[@]}"; play_to_end || { echo "no name entry"; return; }
  save_as Ro
  local kinds; kinds=$(boxes_after_save)
  [ "$kinds" = error ] || { echo "boxes: $kinds"; return; }
  e2e_window Quillonby 1 >/dev/null || { echo "the window closed"; return; }
  [ "$(bytes dat/my.dat)" = "$(printf '%s' "$OLD" | od -An -tx1 | tr -d ' \n')" ] || echo "my.dat changed"
  [ "$(stat -c %a dat/my.dat)" = 444 ] || echo "mode $(stat -c %a dat/my.dat)"
}

case_readonly_posting() {
  chmod 755 "$E2E_DIR"; chown -R nobody:nogroup "$E2E_DIR"
  printf '%s' "$OLD" > dat/my.dat; printf 'old\r\n' > 投稿.txt
  chown nobody:nogroup dat/my.dat 投稿.txt; chmod 444 投稿.txt
  e2e_launch "${AS_NOBODY[@]}"; play_to_end || { echo "no name entry"; return; }
  save_as Rp
  local kinds; kinds=$(boxes_after_save)
  [ "$kinds" = "saved error" ] || { echo "boxes: $kinds"; return; }
  e2e_window Quillonby 1 >/dev/null || { echo "the window closed"; return; }
  [ "$(head -c 2 dat/my.dat)" = Rp ] || echo "record not saved"
  [ "$(cat 投稿.txt)" = $'old\r' ] || echo "投稿.txt changed"
}

case_links() {
  mkdir elsewhere
  printf '%s' "$OLD" > elsewhere/real.dat; printf 'old\r\n' > elsewhere/post.txt
  rm dat/my.dat; ln -s ../elsewhere/real.dat dat/my.dat; ln -s elsewhere/post.txt 投稿.txt
  printf 'half' > elsewhere/real.dat.hollowmere-tmp-abcdEF12
  e2e_launch; play_to_end || { echo "no name entry"; return; }
  [ ! -e elsewhere/real.dat.hollowmere-tmp-abcdEF12 ] || { echo "the stale temporary stayed"; return; }
  save_as Ln
  [ "$(boxes_after_save)" = saved ] || { echo "no saved message"; return; }
  game_ended || { echo "the program did not end"; return; }
  [ "$(readlink dat/my.dat)" = ../elsewhere/real.dat ] || echo "my.dat link gone"
  [ "$(readlink 投稿.txt)" = elsewhere/post.txt ] || echo "投稿.txt link gone"
  [ "$(head -c 2 elsewhere/real.dat)" = Ln ] || echo "record target not written"
  iconv -f CP932 -t UTF-8 elsewhere/post.txt | grep -q 'Lnさん' || echo "posting target not written"
  [ -z "$(ls elsewhere dat | grep hollowmere-tmp)" ] || echo "a temporary is left"
}

case_mode_and_owner() {
  printf '%s' "$OLD" > dat/my.dat; chown nobody:nogroup dat/my.dat; chmod 600 dat/my.dat
  local inode; inode=$(stat -c %i dat/my.dat)
  local mask; mask=$(umask); umask 027; e2e_launch; umask "$mask"
  play_to_end || { echo "no name entry"; return; }
  save_as Mo
  [ "$(boxes_after_save)" = saved ] || { echo "no saved message"; return; }
  game_ended || { echo "the program did not end"; return; }
  [ "$(stat -c '%a %U:%G' dat/my.dat)" = "600 nobody:nogroup" ] || echo "my.dat is $(stat -c '%a %U:%G' dat/my.dat)"
  [ "$(stat -c %i dat/my.dat)" != "$inode" ] || echo "my.dat not replaced whole"
  [ "$(stat -c %a 投稿.txt)" = 640 ] || echo "new 投稿.txt mode $(stat -c %a 投稿.txt) under umask 027"
  [ "$(head -c 2 dat/my.dat)" = Mo ] || echo "record not saved"
}

case_in_place() {
  chmod 755 "$E2E_DIR"  # the folders stay root's: nobody makes no file there
  printf '%s' "$OLD" > dat/my.dat; printf 'old\r\n' > 投稿.txt; chown nobody:nogroup dat/my.dat 投稿.txt
  local inode; inode=$(stat -c %i dat/my.dat)
  e2e_launch "${AS_NOBODY[@]}"; play_to_end || { echo "no name entry"; return; }
  save_as Ip
  local kinds; kinds=$(boxes_after_save)
  [ "$kinds" = saved ] || { echo "boxes: $kinds"; return; }
  game_ended || { echo "the program did not end"; return; }
  [ "$(stat -c %i dat/my.dat)" = "$inode" ] || echo "my.dat replaced, not written in place"
  [ "$(head -c 2 dat/my.dat)" = Ip ] || echo "record not saved"
  iconv -f CP932 -t UTF-8 投稿.txt | grep -q 'Ipさん' || echo "posting file not written"
}

case_two_runs() {  # a second run on a display of its own, the same folder
  printf '%s' "$OLD" > dat/my.dat
  local first_display=$DISPLAY first_game
  exec 4> "$E2E_DIR/display2"
  Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  SECOND_XVFB=$!
  trap 'kill -KILL "${SECOND_GAME:-}" "$SECOND_XVFB" 2>/dev/null; e2e_teardown' EXIT
  for _ in $(seq 50); do [ -s "$E2E_DIR/display2" ] && break; sleep 0.1; done
  e2e_launch; first_game=$E2E_GAME
  DISPLAY=":$(head -n1 "$E2E_DIR/display2")" e2e_launch; SECOND_GAME=$E2E_GAME
  (DISPLAY=":$(head -n1 "$E2E_DIR/display2")" play_to_end) & local second=$!
  E2E_GAME=$first_game; play_to_end || { echo "no name entry (first)"; return; }
  wait $second || { echo "no name entry (second)"; return; }
  # The second run saves first; then the first run's equal score is no record.
  (export DISPLAY=":$(head -n1 "$E2E_DIR/display2")"; save_as Bee; boxes_after_save) > "$E2E_DIR/second.txt"
  [ "$(cat "$E2E_DIR/second.txt")" = saved ] || { echo "second run: $(cat "$E2E_DIR/second.txt")"; return; }
  save_as Ay
  local kinds; kinds=$(boxes_after_save)
  [ "$kinds" = taken ] || { echo "first run's boxes: $kinds"; return; }
  e2e_window Quillonby 1 >/dev/null || { echo "the first window closed"; return; }
  [ "$(head -c 3 dat/my.dat)" = Bee ] || echo "the second run's record was lost"
}

cases=(readonly_record readonly_posting links mode_and_owner in_place two_runs)
[ -n "${SAVES_CASES:-}" ] && read -ra cases <<<"$SAVES_CASES"  # to run a few while mending them
run_case() {  # in a subshell: a display and a game folder of its own
  trap 'exit 143' TERM INT
  e2e_setup "$BIN" "$SRC"
  cd "$E2E_DIR"
  local why
  why=$("case_$1" 2>/dev/null | head -n 3)  # the cases echo what failed
  [ -z "$why" ] || [ ! -s game.log ] || why="$why; the game said: $(tail -n 8 game.log | tr '\n' ' ')"
  e2e_stop_game
  if [ -z "$why" ]; then echo "ok   $1"; else echo "FAIL $1: $why"; fi
}

LOGS=$(mktemp -d /tmp/hollowmere-saves.XXXXXX)
pids=()
stop_cases() {
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
  wait || true
  [ -n "${SAVES_KEEP:-}" ] || rm -rf "$LOGS"
}
trap stop_cases EXIT
for c in "${cases[@]}"; do
  (run_case "$c") > "$LOGS/$c" 2>&1 &
  pids+=($!)
done
wait "${pids[@]}" || true
pids=()
for c in "${cases[@]}"; do
  grep -qE '^(ok|FAIL)' "$LOGS/$c" || echo "FAIL $c: no verdict: $(tail -n 3 "$LOGS/$c")"
  grep -E '^(ok|FAIL)' "$LOGS/$c" || true
done
passed=$(cat "$LOGS"/* | grep -c '^ok' || true)
failed=$((${#cases[@]} - passed))
echo "saves: $passed passed, $failed failed"
[ "$failed" = 0 ]

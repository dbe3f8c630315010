#!/usr/bin/env bash
# A whole game in a real window: Enter starts it, answers typed on the keypad
# from outside, the 60-second countdown runs out, the results and the name
# entry show, a name is saved, the program ends, the record file and the
# posting file hold the game, and the program starts again.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"
# A record of 0: any right answer beats it.
printf 'OLD\r\n0\r\n1\r\n0\r\n0\r\n' > "$E2E_DIR/dat/my.dat"

WX=193 WY=108  # the client area's place on the screen
click() {      # $1 $2 = client coordinates
  xdotool mousemove $((WX + $1)) $((WY + $2)) click 1
}
count_colour() {  # $1 = png, $2 = geometry (client), $3 = #RRGGBB
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  convert "$1" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage txt:- | grep -ci "$3" || true
}
wait_for() {  # $1 = seconds, $2... = a command that succeeds when ready
  local until=$((SECONDS + $1)); shift
  while ! "$@"; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.5
  done
}

e2e_start_game
xdotool mousemove $((WX + 200)) $((WY + 150))
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
sleep 0.5
xdotool key Return
started=$SECONDS

# Two answers no question can have, then guesses around the likeliest sums
# of the first levels: some are right, most are wrong.
answers=0
send_answer() {
  local keys=() i
  for ((i = 0; i < ${#1}; i++)); do keys+=("KP_${1:i:1}"); done
  xdotool key --delay 8 "${keys[@]}" KP_Enter
  answers=$((answers + 1))
}
send_answer 1
send_answer 99
for round in $(seq 24); do
  for guess in 9 10 11 12 13; do send_answer $guess; done
done

# The results show once the countdown has run out.
entry_shown() {  # Label1's navy background in the name entry panel
  import -window root "$E2E_DIR/end.png"
  [ "$(e2e_pixel "$E2E_DIR/end.png" $((WX + 180)) $((WY + 233)))" = "000080" ]
}
rest=$((55 - (SECONDS - started)))
if [ $rest -gt 0 ]; then sleep $rest; fi
wait_for 20 entry_shown || fail "no name entry $((SECONDS - started)) s after the start"
# Every timer has stopped, but the end's sound plays (twice on.wav: 1.4 s)
# and the loop goes on writing it at every clock period's end: about 64
# wake-ups a second, where an idle loop has 10.
sleeps() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$E2E_GAME/status"; }
s0=$(sleeps)
sleep 1
woke=$(($(sleeps) - s0))
[ "$woke" -ge 40 ] || fail "the loop woke $woke times in the second after the end: the end's sound is not written"
elapsed=$((SECONDS - started))
# 60 ticks of a clock that runs from the window's creation, counted in whole seconds.
[ $elapsed -ge 58 ] || fail "the game ended after only $elapsed s"
[ -n "${HOLLOWMERE_END_SHOT:-}" ] && cp "$E2E_DIR/end.png" "$HOLLOWMERE_END_SHOT"
shot="$E2E_DIR/end.png"
for band in 0 30 60; do  # the score, the old record and the accuracy lines
  n=$(count_colour "$shot" "398x30+0+$((69 + band))" '#FFFF00')
  [ "$n" -gt 40 ] || fail "result line at y=$((69 + band)): $n yellow pixels"
done
n=$(count_colour "$shot" "398x30+0+159" '#FF00FF')
[ "$n" -gt 40 ] || fail "record line: $n fuchsia pixels"
[ "$(count_colour "$shot" "109x25+288+192" '#D4D0C8')" -gt 100 ] || fail "no credits button"

# Only the left mouse button presses a button: a right or a middle click on
# the credits button changes nothing on the screen.
import -window root "$E2E_DIR/before.png"
for button in 3 2; do xdotool mousemove $((WX + 340)) $((WY + 204)) click $button; done
sleep 0.3
import -window root "$E2E_DIR/after.png"
changed=$(compare -metric AE "$E2E_DIR/before.png" "$E2E_DIR/after.png" null: 2>&1 || true)
[ "$changed" = 0 ] || fail "a right or middle click on the credits button changed $changed pixels"

# The name: click into the edit, clear "？？？？", type, save.
click 300 245
xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 40 'Zed2'
click 338 284
dialog_up() { xdotool search --onlyvisible --name '^Hollowmere$' >/dev/null 2>&1; }
wait_for 5 dialog_up || fail "no saved message"
dialog=$(xdotool search --onlyvisible --name '^Hollowmere$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 5)) $((Y + 5))
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Return
gone() { ! kill -0 "$E2E_GAME" 2>/dev/null; }
wait_for 10 gone || fail "the program did not end after the save"
wait "$E2E_GAME" || fail "the program ended with status $?"
E2E_GAME=

# The record file: the name, the score, 1 and this game's counts.
mapfile -t rec < <(tr -d '\r' < "$E2E_DIR/dat/my.dat")
[ "$(od -An -c "$E2E_DIR/dat/my.dat" | tr -d ' \n' | grep -o '\\r\\n' | wc -l)" = 5 ] || fail "record lines"
[ "${#rec[@]}" = 5 ] || fail "record has ${#rec[@]} lines"
[ "${rec[0]}" = Zed2 ] || fail "record name '${rec[0]}'"
score=${rec[1]} hits=${rec[3]} misses=${rec[4]}
[ "$score" -gt 0 ] || fail "record score $score"
[ "${rec[2]}" = 1 ] || fail "record spare ${rec[2]}"
[ "$hits" -ge 1 ] && [ "$misses" -ge 2 ] || fail "hits $hits, misses $misses"
[ $((hits + misses)) = "$answers" ] || fail "$((hits + misses)) answers counted of $answers typed"

# The posting file: four CP932 lines of the same game.
kanji() {  # the number grouped by 億 and 万
  local n=$1 low mid high
  low=$((n % 10000)) mid=$((n / 10000 % 10000)) high=$((n / 100000000))
  if [ $high -gt 0 ]; then printf '%d億%04d万%04d' $high $mid $low
  elif [ $((n / 10000)) -gt 0 ]; then printf '%d万%04d' $mid $low
  else printf '%d' $low; fi
}
percent=$(((hits * 100 + 100) / (hits + misses + 1)))
want=$(printf '★Tessarune・データ\r\nZed2さん\r\n得点：%s点\r\n正解率：%d％\r\n' "$(kanji "$score")" $percent |
  iconv -f UTF-8 -t CP932 | od -An -tx1)
got=$(od -An -tx1 "$E2E_DIR/投稿.txt") || fail "no posting file"
[ "$got" = "$want" ] || fail "posting file: $(iconv -f CP932 -t UTF-8 "$E2E_DIR/投稿.txt")"

# The program starts again, with its background and without an error.
e2e_start_game
sleep 1.5
kill -0 "$E2E_GAME" || fail "the program did not start again"
! dialog_up || fail "an error box at the second start"
import -window root "$E2E_DIR/again.png"
want=$(convert "$E2E_DIR/cg/tujyo.bmp" -format "%[hex:p{10,200}]" info: | cut -c1-6)
[ "$(e2e_pixel "$E2E_DIR/again.png" $((WX + 10)) $((WY + 200)))" = "$want" ] || fail "no background at the second start"
echo "full_game: 1 passed, 0 failed (score $score, $hits right, $misses wrong, $elapsed s)"

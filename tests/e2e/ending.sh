#!/usr/bin/env bash
# How the program ends other than by its window closing: a stop signal in
# every state (the title, play, the end screen, a message box open), the X
# server going away under it, and places it cannot run in. Each case is a
# game of its own (most with an X server of their own), several at a time;
# each prints one line, "ok ..." or "FAIL ...".
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"
SRC=$2
PARALLEL=${HOLLOWMERE_E2E_PARALLEL:-6}
WX=193 WY=108  # the client area's place on the screen

# Test-only preloads: a clock that runs 20 times as fast (the end screen in
# 3 s rather than 60) and an iconv without code page 932.
for shim in fast_clock no_cp932; do e2e_build_preload "$SRC" "$shim"; done
e2e_fast_clock
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n' \
  >"$E2E_DIR/no-fonts.conf"

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# A fresh game folder for one case: the program and pictures as hard links,
# the record as a copy of its own.
game_copy() {  # $1 = case name; sets DIR
  DIR="$E2E_DIR/case-$1"
  mkdir "$DIR"
  cp -l "$E2E_DIR/hollowmere" "$DIR/"
  cp -rl "$E2E_DIR/cg" "$DIR/"
  cp -r "$E2E_DIR/dat" "$DIR/"
}

# Everything in a folder with its size, time and mode: a file written, made
# or removed (a temporary one too: it changes its folder's time) shows.
listing() {  # $1 = folder
  (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort)
}

# Starts the case's game from another current directory; sets GAME. The
# arguments go to env (-u NAME, NAME=value); "ulimit=N" limits descriptors.
# The stop signals start at their default actions: a background job of a
# script would otherwise inherit SIGINT ignored.
start_game() {  # $1 = folder, then env arguments
  local dir=$1 limit="" args=() a
  shift
  for a in "$@"; do
    if [[ $a == ulimit=* ]]; then limit=${a#ulimit=}; else args+=("$a"); fi
  done
  (cd / && { [ -z "$limit" ] || ulimit -n "$limit"; } && exec env --default-signal=HUP,INT,TERM "${args[@]}" "$dir/hollowmere") \
    >"$dir.out" 2>"$dir.err" &
  GAME=$!
  e2e_track "$GAME"
}

# Waits up to $3 ms from $2 for the process to end. Sets ELAPSED (ms) and
# STATUS (empty while it still runs).
await_end() {  # $1 = pid, $2 = start (ms), $3 = limit (ms)
  STATUS=
  while e2e_alive "$1"; do
    ELAPSED=$(($(now_ms) - $2))
    [ "$ELAPSED" -lt "$3" ] || return 0
    sleep 0.01
  done
  ELAPSED=$(($(now_ms) - $2))
  if wait "$1" 2>/dev/null; then STATUS=0; else STATUS=$?; fi  # quiet: no "Hangup" notice
}

# Per cent of a core that the process uses over one second.
cpu_share() {  # $1 = pid
  local a b
  a=$(awk '{print $14 + $15}' "/proc/$1/stat")
  sleep 1
  b=$(awk '{print $14 + $15}' "/proc/$1/stat")
  echo $(((b - a) * 100 / $(getconf CLK_TCK)))
}

wait_window() {  # $1 = name pattern; sets WINDOW
  WINDOW=$(timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
  [ -n "$WINDOW" ]
}

# Pixels of a colour in a part of the window's client area, on screen now.
count_colour() {  # $1 = geometry (client), $2 = #RRGGBB
  local w h x y shot="$DIR.png"
  IFS='x+' read -r w h x y <<<"$1"
  import -window root "$shot"
  convert "$shot" -crop "${w}x${h}+$((WX + x))+$((WY + y))" +repage txt:- | grep -ci "$2" || true
}

# Polls a test for up to $1 seconds.
within() {  # $1 = seconds, then the test
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.2
  done
}

title_prompt() { [ "$(count_colour 398x29+0+128 '#00FFFF')" -gt 600 ]; }  # the wide aqua prompt
question() { [ "$(count_colour 398x29+0+128 '#00FFFF')" -lt 600 ]; }      # a short aqua question
credits_button() { [ "$(count_colour 109x25+288+192 '#D4D0C8')" -gt 100 ]; }

press_return() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  xdotool key Return
}

reach() {  # $1 = state
  case $1 in
    title) wait_window Quillonby && within 5 title_prompt ;;
    box) wait_window '^Hollowmere$' ;;
    play) wait_window Quillonby && within 5 title_prompt && press_return && within 5 question ;;
    end) wait_window Quillonby && within 5 title_prompt && press_return && within 15 credits_button ;;
  esac
}

# The folder of a case in a state: a box comes up at the start when the
# normal background is missing; the end comes soon on a fast clock.
prepare() {  # $1 = case name, $2 = state; sets DIR and ENV
  game_copy "$1"
  ENV=()
  [ "$2" != box ] || rm "$DIR/cg/tujyo.bmp"
  [ "$2" != end ] || ENV=("${E2E_FAST[@]}")
}

# A stop signal in a state: the program ends within a second, by that
# signal (a shell sees 128 + its number), having written nothing.
signal_case() {  # $1 = state, $2 = signal
  local name="$1-SIG$2" before want
  prepare "$name" "$1"
  e2e_start_xvfb "$DIR.x"
  before=$(listing "$DIR")
  start_game "$DIR" "${ENV[@]}"
  reach "$1" || { echo "FAIL $name: the game never reached the $1 state: $(cat "$DIR.err")"; return; }
  local t0
  t0=$(now_ms)
  kill -s "$2" "$GAME"
  await_end "$GAME" "$t0" 3000
  [ -n "$STATUS" ] || { echo "FAIL $name: still running $ELAPSED ms after SIG$2"; return; }
  want=$((128 + $(kill -l "$2")))
  [ "$ELAPSED" -le 1000 ] || { echo "FAIL $name: ended $ELAPSED ms after SIG$2"; return; }
  [ "$STATUS" = "$want" ] || { echo "FAIL $name: status $STATUS, not $want"; return; }
  [ "$(listing "$DIR")" = "$before" ] || { echo "FAIL $name: files changed: $(diff <(echo "$before") <(listing "$DIR"))"; return; }
  [ ! -s "$DIR.err" ] || { echo "FAIL $name: stderr: $(cat "$DIR.err")"; return; }
  echo "ok $name: ended $ELAPSED ms after the signal, status $STATUS"
}

# Started with SIGHUP ignored (nohup), the game outlives a hangup and still
# ends on SIGTERM.
nohup_case() {
  local name=nohup t0
  prepare "$name" title
  e2e_start_xvfb "$DIR.x"
  start_game "$DIR" --ignore-signal=HUP
  reach title || { echo "FAIL $name: the game never reached the title: $(cat "$DIR.err")"; return; }
  t0=$(now_ms)
  kill -s HUP "$GAME"
  await_end "$GAME" "$t0" 1000
  [ -z "$STATUS" ] || { echo "FAIL $name: SIGHUP ended it (status $STATUS) though it was ignored"; return; }
  t0=$(now_ms)
  kill -s TERM "$GAME"
  await_end "$GAME" "$t0" 3000
  [ "$STATUS" = 143 ] && [ "$ELAPSED" -le 1000 ] ||
    { echo "FAIL $name: SIGTERM after an ignored SIGHUP: status '$STATUS' after $ELAPSED ms"; return; }
  echo "ok $name: ran on through SIGHUP, ended $ELAPSED ms after SIGTERM"
}

# The X server killed under the game: it ends within a second with one line
# on stderr and a status other than 0, instead of spinning on.
xserver_case() {  # $1 = state
  local name="xserver-gone-$1" before
  prepare "$name" "$1"
  e2e_start_xvfb "$DIR.x"
  before=$(listing "$DIR")
  start_game "$DIR" "${ENV[@]}"
  reach "$1" || { echo "FAIL $name: the game never reached the $1 state: $(cat "$DIR.err")"; return; }
  local t0
  t0=$(now_ms)
  kill -KILL "$E2E_XVFB"
  wait "$E2E_XVFB" 2>/dev/null || true
  await_end "$GAME" "$t0" 3000
  [ -n "$STATUS" ] || { echo "FAIL $name: still running 3 s after the X server, at $(cpu_share "$GAME") % of a core"; return; }
  [ "$ELAPSED" -le 1000 ] || { echo "FAIL $name: ended $ELAPSED ms after the X server"; return; }
  [ "$STATUS" != 0 ] || { echo "FAIL $name: status 0"; return; }
  [ "$(wc -l <"$DIR.err")" = 1 ] && grep -q 'X server' "$DIR.err" ||
    { echo "FAIL $name: stderr: $(cat "$DIR.err")"; return; }
  [ "$(listing "$DIR")" = "$before" ] || { echo "FAIL $name: files changed"; return; }
  echo "ok $name: ended $ELAPSED ms after the X server, status $STATUS: $(cat "$DIR.err")"
}

# A place the program cannot run in: it says why on stderr and ends at once
# with status 1 (never abort(), never an invisible game).
refusal_case() {  # $1 = name, $2 = what the message says, then env arguments
  local name=$1 says=$2 t0
  shift 2
  game_copy "$name"
  t0=$(now_ms)
  start_game "$DIR" "$@"
  await_end "$GAME" "$t0" 3000
  [ -n "$STATUS" ] || { echo "FAIL $name: still running after 3 s"; return; }
  [ "$ELAPSED" -le 1000 ] || { echo "FAIL $name: took $ELAPSED ms"; return; }
  [ "$STATUS" = 1 ] || { echo "FAIL $name: status $STATUS: $(cat "$DIR.err")"; return; }
  grep -q "^hollowmere: .*$says" "$DIR.err" || { echo "FAIL $name: stderr: $(cat "$DIR.err")"; return; }
  echo "ok $name: status 1 after $ELAPSED ms: $(grep '^hollowmere: ' "$DIR.err")"
}

# ---- The cases ---------------------------------------------------------------

CASES=()
for state in title play end box; do
  for sig in TERM INT HUP; do CASES+=("signal_case $state $sig"); done
done
CASES+=(nohup_case "xserver_case title" "xserver_case box")
# name | what the message says | the environment
REFUSALS=(
  "no-display|no display|-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
  "unreachable-display|cannot open the display|-u WAYLAND_DISPLAY DISPLAY=$DISPLAY.99"
  "no-font|no usable font|FONTCONFIG_FILE=$E2E_DIR/no-fonts.conf"
  "no-cp932|code page 932|LD_PRELOAD=$E2E_DIR/no_cp932.so"
  "few-descriptors|file descriptors|ulimit=16"
)

started=$(now_ms)
CASE_PIDS=()
n=0
run_case() {  # $@ = the case; its line goes to a file of its own, the shell's notices to another
  while :; do
    local running=0 p
    for p in "${CASE_PIDS[@]}"; do e2e_alive "$p" && running=$((running + 1)); done
    [ $running -lt "$PARALLEL" ] && break
    sleep 0.1
  done
  n=$((n + 1))
  ("$@") >"$E2E_DIR/result.$n" 2>"$E2E_DIR/result.$n.log" &
  CASE_PIDS+=($!)
  e2e_track $!
}
for c in "${CASES[@]}"; do
  read -ra words <<<"$c"
  run_case "${words[@]}"
done
for r in "${REFUSALS[@]}"; do
  IFS='|' read -r name says env <<<"$r"
  read -ra env_words <<<"$env"
  run_case refusal_case "$name" "$says" "${env_words[@]}"
done
for p in "${CASE_PIDS[@]}"; do wait "$p" || true; done

passed=0 failed=0
for i in $(seq "$n"); do
  cat "$E2E_DIR/result.$i"
  if grep -q '^ok ' "$E2E_DIR/result.$i"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    cat "$E2E_DIR/result.$i.log"
  fi
done
echo "ending: $passed passed, $failed failed in $(($(now_ms) - started)) ms"
[ "$failed" = 0 ] || fail "$failed of $n cases"

# Shared by the real-window runs: a private Xvfb display and a copy of the
# game with its data folders in a temporary folder.
#
# Nothing outlives a run: every process started through here is recorded in
# $E2E_DIR/pids and ended by e2e_teardown on every way out (success, fail,
# a failed command under set -e, SIGTERM/SIGINT/SIGHUP from ctest or a
# terminal), games before the X server. Should the script itself be killed
# outright (SIGKILL), a watchdog ends what it recorded.
set -euo pipefail

e2e_setup() {  # $1 = built binary, $2 = source dir
  E2E_DIR=$(mktemp -d /tmp/hollowmere-e2e.XXXXXX)
  : >"$E2E_DIR/pids"
  trap e2e_teardown EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  cp "$1" "$E2E_DIR/hollowmere"
  cp -r "$2/cg" "$2/dat" "$E2E_DIR/"
  e2e_watchdog
  e2e_start_xvfb "$E2E_DIR/x"
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  # Every partial present is checked against a full repaint of the form.
  export HOLLOWMERE_VERIFY_REPAINT=1
}

# A private X server, numbered by itself (-displayfd), so runs can go in
# parallel. Sets E2E_XVFB to its pid and exports DISPLAY. -noreset: an X
# server resets when its last client leaves, and a game connecting during
# the reset finds no usable display (SDL falls back to offscreen); the
# answer check below, a screenshot or xdotool are such last clients.
e2e_start_xvfb() {  # $1 = prefix of its files (display number, log), $2 = depth (24), $3... = more options
  local prefix=$1 depth=${2:-24}
  shift $(($# < 2 ? $# : 2))
  Xvfb -displayfd 3 -screen 0 "800x600x$depth" -nolisten tcp -noreset "$@" 3>"$prefix.display" >"$prefix.log" 2>&1 &
  E2E_XVFB=$!
  e2e_track "$E2E_XVFB"
  for _ in $(seq 100); do [ -s "$prefix.display" ] && break; sleep 0.1; done
  [ -s "$prefix.display" ] || fail "Xvfb did not start: $(cat "$prefix.log")"
  export DISPLAY=":$(head -n1 "$prefix.display")"
  # A server that has named its display may not answer yet on a loaded
  # machine: wait until it does, and say what it left if it never does.
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb on $DISPLAY does not answer: $(cat "$prefix.log"; ls -l /tmp/.X11-unix 2>&1)"
}

# Records a background process of this run, to be ended by the teardown.
e2e_track() {  # $1 = pid
  echo "$1" >>"$E2E_DIR/pids"
}

# True while the process runs (a zombie waiting to be reaped has ended).
e2e_alive() {  # $1 = pid
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# Ends a process: SIGTERM, up to 2 s to go, then SIGKILL; reaped if ours.
e2e_stop() {  # $1 = pid
  local pid=$1
  if e2e_alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 20); do e2e_alive "$pid" || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

e2e_teardown() {
  trap - EXIT HUP INT TERM
  [ -n "${E2E_DIR:-}" ] && [ -d "$E2E_DIR" ] || return 0
  [ -n "${E2E_WATCHDOG:-}" ] && { kill "$E2E_WATCHDOG" 2>/dev/null || true; wait "$E2E_WATCHDOG" 2>/dev/null || true; }
  # Newest first: the games, then the X server they draw on.
  local pid
  for pid in $(tac "$E2E_DIR/pids"); do e2e_stop "$pid"; done
  rm -rf "$E2E_DIR"
}

# A process of its own that outlives this script only to end what it
# recorded, when the script is killed without a chance to clean up.
e2e_watchdog() {
  local script=$$ dir=$E2E_DIR
  (
    trap '' HUP INT
    while kill -0 "$script" 2>/dev/null; do sleep 1; done
    [ -d "$dir" ] || exit 0
    while read -r pid; do kill -KILL "$pid" 2>/dev/null || true; done < <(tac "$dir/pids")
    rm -rf "$dir"
  ) </dev/null >/dev/null 2>&1 &
  E2E_WATCHDOG=$!
}

e2e_start_game() {  # starts the game from another current directory
  (cd / && exec "$E2E_DIR/hollowmere") >"$E2E_DIR/game.log" 2>&1 &
  E2E_GAME=$!
  e2e_track "$E2E_GAME"
  # Bounded: a game that stops at start (a failed repaint check) fails the run.
  for _ in $(seq 100); do
    E2E_WINDOW=$(xdotool search --onlyvisible --name 'Quillonby' 2>/dev/null | head -n1 || true)
    [ -n "$E2E_WINDOW" ] && return 0
    e2e_game_alive
    sleep 0.1
  done
  fail "no game window after 10 s: $(tail -n3 "$E2E_DIR/game.log")"
}

e2e_game_alive() {
  e2e_alive "$E2E_GAME" || fail "the game ended: $(tail -n3 "$E2E_DIR/game.log")"
}

# Builds a test-only preload, tests/e2e/$2.cpp, into $3/$2.so (default
# $E2E_DIR): fast_clock runs the game's monotonic clocks faster, no_cp932
# takes code page 932 out of iconv.
e2e_build_preload() {  # $1 = source dir, $2 = name, $3 = folder (optional)
  "${CXX:-c++}" -shared -fPIC -O1 -o "${3:-$E2E_DIR}/$2.so" "$1/tests/e2e/$2.cpp" -ldl ||
    fail "cannot build the $2 preload"
}

# The game on a clock 20 times as fast: a 60-second game ends in 3 s. Sets
# E2E_FAST to the NAME=value words to run the game under with env; needs
# the fast_clock preload in $1 (default $E2E_DIR).
e2e_fast_clock() {  # $1 = folder of fast_clock.so (optional)
  E2E_CLOCK_SPEED=20
  E2E_FAST=("LD_PRELOAD=${1:-$E2E_DIR}/fast_clock.so" "HOLLOWMERE_CLOCK_SPEED=$E2E_CLOCK_SPEED")
}

# The colour of a screen pixel as #RRGGBB, from a screenshot.
e2e_pixel() {  # $1 = png, $2 = x, $3 = y
  convert "$1" -depth 8 -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

fail() { echo "FAIL: $*" >&2; exit 1; }

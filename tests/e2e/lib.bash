# Shared by the real-window runs: a private Xvfb display and a copy of the
# game with its data folders in a temporary folder.
set -euo pipefail

e2e_setup() {  # $1 = built binary, $2 = source dir
  E2E_DIR=$(mktemp -d /tmp/hollowmere-e2e.XXXXXX)
  cp "$1" "$E2E_DIR/hollowmere"
  cp -r "$2/cg" "$2/dat" "$E2E_DIR/"
  exec 3> "$E2E_DIR/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$E2E_DIR/xvfb.log" 2>&1 &
  E2E_XVFB=$!
  for _ in $(seq 50); do [ -s "$E2E_DIR/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$E2E_DIR/display")"
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  # Every partial present is checked against a full repaint of the form.
  export HOLLOWMERE_VERIFY_REPAINT=1
  trap e2e_teardown EXIT
}

e2e_teardown() {
  [ -n "${E2E_GAME:-}" ] && kill "$E2E_GAME" 2>/dev/null || true
  kill "$E2E_XVFB" 2>/dev/null || true
  rm -rf "$E2E_DIR"
}

e2e_start_game() {  # starts the game from another current directory
  (cd / && exec "$E2E_DIR/hollowmere") >"$E2E_DIR/game.log" 2>&1 &
  E2E_GAME=$!
  # Bounded: a game that stops at start (a failed repaint check) fails the run.
  for _ in $(seq 100); do
    E2E_WINDOW=$(xdotool search --onlyvisible --name 'Quillonby' 2>/dev/null | head -n1 || true)
    [ -n "$E2E_WINDOW" ] && return 0
    e2e_game_alive
    sleep 0.1
  done
  fail "no game window after 10 s"
}

e2e_game_alive() {
  kill -0 "$E2E_GAME" 2>/dev/null || fail "the game ended: $(tail -n3 "$E2E_DIR/game.log")"
}

# The colour of a screen pixel as #RRGGBB, from a screenshot.
e2e_pixel() {  # $1 = png, $2 = x, $3 = y
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

fail() { echo "FAIL: $*" >&2; exit 1; }

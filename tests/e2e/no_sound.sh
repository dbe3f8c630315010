#!/usr/bin/env bash
# Without a sound device the game says so in one line of its own on stderr,
# and the audio library's own error lines stay out of the terminal. A
# missing ALSA card is forced (AUDIODEV names one that no machine has); the
# machine's own default driver must print no more than that one line either.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"

run_game() {  # $@ = environment for the game; leaves its stderr in game.err
  (cd / && exec env "$@" "$E2E_DIR/hollowmere") >"$E2E_DIR/game.out" 2>"$E2E_DIR/game.err" &
  E2E_GAME=$!
  xdotool search --sync --onlyvisible --name 'Quillonby' >/dev/null
  sleep 0.5  # the mixer opens its device while the form is made: long done
  kill "$E2E_GAME"
  wait "$E2E_GAME" 2>/dev/null || true
  E2E_GAME=
}
sound_off='^hollowmere: no sound device, sound is off( \(.+\))?$'

run_game -u SDL_AUDIODRIVER SDL_AUDIODRIVER=alsa AUDIODEV=hw:99
lines=$(wc -l <"$E2E_DIR/game.err")
[ "$lines" -eq 1 ] || fail "forced ALSA failure: $lines lines: $(cat "$E2E_DIR/game.err")"
grep -Eq "$sound_off" "$E2E_DIR/game.err" || fail "forced ALSA failure: $(cat "$E2E_DIR/game.err")"

run_game -u SDL_AUDIODRIVER
lines=$(wc -l <"$E2E_DIR/game.err")
[ "$lines" -le 1 ] || fail "default driver: $lines lines: $(cat "$E2E_DIR/game.err")"
[ "$lines" -eq 0 ] || grep -Eq "$sound_off" "$E2E_DIR/game.err" || fail "default driver: $(cat "$E2E_DIR/game.err")"

# The dummy driver asked for by name is no failure: nothing is said.
run_game SDL_AUDIODRIVER=dummy
[ ! -s "$E2E_DIR/game.err" ] || fail "dummy driver: $(cat "$E2E_DIR/game.err")"
[ ! -s "$E2E_DIR/game.out" ] || fail "stdout: $(cat "$E2E_DIR/game.out")"
echo "no_sound: 1 passed, 0 failed"

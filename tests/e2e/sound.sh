#!/usr/bin/env bash
# Where the game's sound goes, in a real window: ALSA's default device (here
# a configuration of the test's own: the file plug-in over the null
# device, so what is written is kept), SDL's dummy driver asked for by
# name, and a driver of SDL's asked for by name (its disk driver, into a
# file). Written by the game's own thread at period ends, no audio thread
# wakes for it; SDL's drivers have one. Each case starts a game and
# answers one question; the sound written must hold the start sound.
source "$(dirname "$0")/lib.bash"
e2e_setup "$1" "$2"

cat >"$E2E_DIR/asound.conf" <<EOF
pcm.!default { type file slave.pcm "null_out" file "$E2E_DIR/alsa.raw" format raw }
pcm.null_out { type null }
EOF

audio_threads() {  # $1 = pid: the audio library's threads
  cat /proc/"$1"/task/*/comm 2>/dev/null | grep -c '^SDLAudio' || true
}

# The loudest sample and the length of a raw stereo S16 file at 44.1 kHz.
raw_stats() {  # $1 = file
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 |
    awk '/^Length/ { len = $3 } /^Maximum amplitude/ { max = $3 } END { print len + 0, max + 0 }'
}

# name | audio threads expected | file that must hold the sound ("-": none) | environment
cases=(
  "alsa-default|0|alsa.raw|-u SDL_AUDIODRIVER ALSA_CONFIG_PATH=$E2E_DIR/asound.conf"
  "sdl-dummy|0|-|SDL_AUDIODRIVER=dummy"
  "sdl-disk|1|disk.raw|SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$E2E_DIR/disk.raw"
)

passed=0 failed=0
verdict() {  # $1 = case, $2 = what went wrong (empty: nothing)
  if [ -z "$2" ]; then
    echo "ok $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1: $2"
    failed=$((failed + 1))
  fi
}

start_game() {  # $@ = words for env; sets E2E_GAME and window
  (cd / && exec env "$@" "$E2E_DIR/hollowmere") >"$E2E_DIR/game.log" 2>&1 &
  E2E_GAME=$!
  e2e_track "$E2E_GAME"
  window=$(xdotool search --sync --onlyvisible --name 'Quillonby' | head -n1)
}

for c in "${cases[@]}"; do
  IFS='|' read -r name threads file environment <<<"$c"
  rm -f "$E2E_DIR/alsa.raw" "$E2E_DIR/disk.raw"
  # shellcheck disable=SC2086  # the environment is words on purpose
  start_game $environment
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.3
  xdotool key Return  # the start sound, 0.76 s
  sleep 0.3
  got_threads=$(audio_threads "$E2E_GAME")
  xdotool key KP_1 KP_Enter
  sleep 1
  e2e_game_alive
  e2e_stop "$E2E_GAME"
  why=
  [ "$got_threads" -eq "$threads" ] || why="$got_threads audio threads, not $threads"
  if [ -z "$why" ] && [ "$file" != - ]; then
    read -r len max < <(raw_stats "$E2E_DIR/$file")
    awk -v l="$len" 'BEGIN { exit !(l >= 0.76) }' || why="$file holds $len s"
    [ -n "$why" ] || awk -v m="$max" 'BEGIN { exit !(m > 0.05) }' || why="$file is silent (loudest $max)"
  fi
  # SDL's disk driver announces itself; nothing else may be said.
  said=$(grep -v -e '^CRITICAL: You are using the SDL disk' -e '^CRITICAL:  Writing to file' "$E2E_DIR/game.log" || true)
  [ -n "$said" ] && why="${why:+$why; }said: ${said:0:300}"
  verdict "$name" "$why"
done
# The device is closed while nothing plays (for other programs, and so that
# nothing wakes for silence) and opened again for the next sound: the ALSA
# device here is a file the game holds open while the device is. The title
# plays nothing; Enter starts a game, which plays start.wav.
device_open() { ls -l /proc/"$E2E_GAME"/fd 2>/dev/null | grep -c 'alsa\.raw$' || true; }
start_game -u SDL_AUDIODRIVER ALSA_CONFIG_PATH="$E2E_DIR/asound.conf"
why=
[ "$(device_open)" != 0 ] || why="no sound device at the start"
if [ -z "$why" ]; then
  for _ in $(seq 80); do [ "$(device_open)" = 0 ] && break; sleep 0.1; done
  [ "$(device_open)" = 0 ] || why="the sound device is still open after $(ps -o etimes= -p "$E2E_GAME") s of silence"
fi
if [ -z "$why" ]; then
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 20); do [ "$(device_open)" != 0 ] && break; sleep 0.1; done
  [ "$(device_open)" != 0 ] || why="no sound device after Enter started a game"
fi
e2e_game_alive
e2e_stop "$E2E_GAME"
verdict closed-while-silent "$why"

echo "sound: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The CPU share of the game and of the X server, in a real window under
# Xvfb (dummy audio): at the title and during a busy game, typed from
# outside with xdotool at a steady pace, right and wrong answers. Each round
# is one run of the game: a warm-up, the title window, Enter, a warm-up, the
# busy window; rounds alternate title and busy that way. Shares are % of one
# core from utime+stime in /proc/PID/stat over the same wall-time window.
#   bench/cpu_share.sh GAME_BINARY SOURCE_DIR [ROUNDS] [SECONDS]
set -euo pipefail
game_bin=$1 src=$2 rounds=${3:-3} window=${4:-12}
warmup=2
# At the title the sound device closes after 3 s of silence: the title is
# measured once it has.
title_warmup=4
source "$src/tests/e2e/lib.bash"
e2e_setup "$game_bin" "$src"
unset HOLLOWMERE_VERIFY_REPAINT  # the tests' repaint check would be measured too
typist=
trap '[ -n "$typist" ] && kill "$typist" 2>/dev/null; e2e_teardown' EXIT
hz=$(getconf CLK_TCK)

cpu_ticks() {  # $1 = pid: utime + stime of all its threads, in clock ticks
  # The command name in field 2 may hold spaces: count fields after its ')'.
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
now() { date +%s.%N; }

# Prints "game% x%" over $window seconds.
measure() {
  local g0 x0 t0 g1 x1 t1
  g0=$(cpu_ticks "$E2E_GAME") x0=$(cpu_ticks "$E2E_XVFB") t0=$(now)
  sleep "$window"
  g1=$(cpu_ticks "$E2E_GAME") x1=$(cpu_ticks "$E2E_XVFB") t1=$(now)
  awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v hz="$hz" \
    'BEGIN { printf "%.2f %.2f\n", 100 * g / hz / t, 100 * x / hz / t }'
}

# One answer every 0.6 s, three keys each: guesses around the likeliest sums
# of the first levels, so some are right and most are wrong.
type_answers() {
  local guesses=(11 10 12 9 13 11 8 14 10 12) i=0 next
  trap 'exit 0' TERM  # after the keys being typed, not halfway through them
  next=$(now)
  while :; do
    local g=${guesses[i % ${#guesses[@]}]} keys=() j
    for ((j = 0; j < ${#g}; j++)); do keys+=("KP_${g:j:1}"); done
    xdotool key --delay 120 "${keys[@]}" KP_Enter
    i=$((i + 1))
    # Fixed-point: awk's default number format keeps only 6 digits of a time.
    next=$(awk -v n="$next" 'BEGIN { printf "%.6f", n + 0.6 }')
    sleep "$(awk -v n="$next" -v t="$(now)" 'BEGIN { d = n - t; printf "%.6f", (d > 0 ? d : 0) }')"
  done
}

results=()
for round in $(seq "$rounds"); do
  e2e_start_game
  xdotool mousemove 10 10
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
  sleep "$title_warmup"
  title=$(measure)
  xdotool key Return
  type_answers &
  typist=$!
  sleep "$warmup"
  busy=$(measure)
  kill "$typist"
  wait "$typist" 2>/dev/null || true
  typist=
  kill "$E2E_GAME"
  wait "$E2E_GAME" 2>/dev/null || true
  E2E_GAME=
  results+=("$round $title $busy")
done

printf '%s\n' "${results[@]}" | awk -v w="$window" -v n="$rounds" '
  function median(a, k,   i, j, t, b) {
    for (i = 1; i <= k; i++) b[i] = a[i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return k % 2 ? b[(k + 1) / 2] : (b[k / 2] + b[k / 2 + 1]) / 2
  }
  BEGIN { printf "%d rounds, %d s windows after a warm-up; %% of one core\n", n, w
          printf "busy: one answer (keypad digits, then Enter) every 0.6 s, mostly wrong, some right\n"
          printf "%-7s %10s %10s %10s %10s %10s %10s\n", "round", "title", "title X", "title sum", "busy", "busy X", "busy sum" }
  { tg[NR] = $2; tx[NR] = $3; ts[NR] = $2 + $3; bg[NR] = $4; bx[NR] = $5; bs[NR] = $4 + $5
    printf "%-7s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f\n", $1, $2, $3, $2 + $3, $4, $5, $4 + $5 }
  END { printf "%-7s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f\n", "median", median(tg, NR), median(tx, NR),
               median(ts, NR), median(bg, NR), median(bx, NR), median(bs, NR)
        printf "budget: the game at the title <= 1.0 %% of a core (0.6 x the 1.7-2.1 %% measured for the peer at its menu): %s\n",
               median(tg, NR) <= 1.0 ? "met" : "missed" }'

# One round of the game in a real window, for the CPU scripts of bench/:
# the title, then Enter and a busy game typed from outside at a steady
# pace (right and wrong answers). Sourced after tests/e2e/lib.bash and
# e2e_setup; the caller sets typist_bin (bench/typist, or empty for
# xdotool) and gives the function that measures a window.

warmup=2
# At the title the sound device closes after 3 s of silence: the title is
# measured once it has.
title_warmup=4
typist=

now() { date +%s.%N; }

# For the scripts' awk programs to begin with: median(a, k) of a[1..k].
awk_median='
  function median(a, k,   i, j, t, b) {
    for (i = 1; i <= k; i++) b[i] = a[i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return k % 2 ? b[(k + 1) / 2] : (b[k / 2] + b[k / 2 + 1]) / 2
  }'

# One answer every 0.6 s, keys 120 ms apart: guesses around the likeliest
# sums of the first levels, so some are right and most are wrong.
answer_ms=600 key_ms=120 guesses=(11 10 12 9 13 11 8 14 10 12)
type_answers() {
  [ -n "$typist_bin" ] && exec "$typist_bin" "$answer_ms" "$key_ms" "${guesses[@]}"
  local i=0 next
  trap 'exit 0' TERM  # after the keys being typed, not halfway through them
  next=$(now)
  while :; do
    local g=${guesses[i % ${#guesses[@]}]} keys=() j
    for ((j = 0; j < ${#g}; j++)); do keys+=("KP_${g:j:1}"); done
    xdotool key --delay "$key_ms" "${keys[@]}" KP_Enter
    i=$((i + 1))
    # Fixed-point: awk's default number format keeps only 6 digits of a time.
    next=$(awk -v n="$next" -v a="$answer_ms" 'BEGIN { printf "%.6f", n + a / 1000 }')
    sleep "$(awk -v n="$next" -v t="$(now)" 'BEGIN { d = n - t; printf "%.6f", (d > 0 ? d : 0) }')"
  done
}

# Runs $E2E_DIR/$1 as the game, title then busy, and prints what $2 (called
# with the game's pid) prints for each window, on one line.
run_round() {
  cp "$E2E_DIR/$1" "$E2E_DIR/hollowmere"
  e2e_start_game
  xdotool mousemove 10 10
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
  sleep "$title_warmup"
  local title busy
  title=$("$2" "$E2E_GAME")
  xdotool key Return
  type_answers &
  typist=$!
  sleep "$warmup"
  busy=$("$2" "$E2E_GAME")
  kill "$typist"
  wait "$typist" 2>/dev/null || true
  typist=
  kill "$E2E_GAME"
  wait "$E2E_GAME" 2>/dev/null || true
  E2E_GAME=
  echo "$title $busy"
}

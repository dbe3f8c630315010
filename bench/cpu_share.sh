#!/usr/bin/env bash
# The CPU share of the game and of the X server, in a real window under
# Xvfb (dummy audio): at the title and during a busy game, typed from
# outside at a steady pace, right and wrong answers. Each round
# is one run of the game: a warm-up, the title window, Enter, a warm-up, the
# busy window; rounds alternate title and busy that way. Shares are % of one
# core from utime+stime in /proc/PID/stat over the same wall-time window;
# beside them, how often the game's main thread (its loop) went to sleep,
# from its voluntary context switches: one wake-up per clock period is 64.
# With a REFERENCE binary (bench/reference.sh) each round runs it too, in
# alternating order, and the medians are compared with it and with the
# peer drill game's share estimated from it.
# The keys come from TYPIST (bench/typist, one X connection for the run);
# without it from xdotool, whose connection for every answer the X server's
# share then includes. With FLOOR (bench/floor) each round also measures
# what showing a frame every clock period costs with nothing drawn, and the
# with-X goals are worked out against it: how much of each is left for the
# game's own work.
#   bench/cpu_share.sh GAME_BINARY SOURCE_DIR [ROUNDS] [SECONDS] [REFERENCE] [TYPIST] [FLOOR]
set -euo pipefail
game_bin=$1 src=$2 rounds=${3:-3} window=${4:-12} reference=${5:-} typist_bin=${6:-} floor_bin=${7:-}
[ -n "$typist_bin" ] && [ ! -x "$typist_bin" ] && { echo "no typist at $typist_bin: typing with xdotool"; typist_bin=; }
[ -n "$floor_bin" ] && [ ! -x "$floor_bin" ] && { echo "no floor client at $floor_bin: no floor"; floor_bin=; }
source "$src/tests/e2e/lib.bash"
source "$src/bench/rounds.bash"
e2e_setup "$game_bin" "$src"
cp "$game_bin" "$E2E_DIR/ours"
[ -n "$reference" ] && cp "$reference" "$E2E_DIR/reference"
unset HOLLOWMERE_VERIFY_REPAINT  # the tests' repaint check would be measured too
floor=
trap '[ -n "$typist" ] && kill "$typist" 2>/dev/null; [ -n "$floor" ] && kill "$floor" 2>/dev/null; e2e_teardown' EXIT
hz=$(getconf CLK_TCK)

cpu_ticks() {  # $1 = pid: utime + stime of all its threads, in clock ticks
  # The command name in field 2 may hold spaces: count fields after its ')'.
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
sleeps() {  # $1 = pid: how often its main thread (the loop) has gone to sleep
  awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"
}

# Prints "process% x% wake-ups/s" over $window seconds, for the process $1.
measure() {
  local g0 x0 s0 t0 g1 x1 s1 t1
  g0=$(cpu_ticks "$1") x0=$(cpu_ticks "$E2E_XVFB") s0=$(sleeps "$1") t0=$(now)
  sleep "$window"
  g1=$(cpu_ticks "$1") x1=$(cpu_ticks "$E2E_XVFB") s1=$(sleeps "$1") t1=$(now)
  awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v hz="$hz" \
    -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    'BEGIN { printf "%.2f %.2f %.1f\n", 100 * g / hz / t, 100 * x / hz / t, s / t }'
}

# The floor client alone, in the same X server: prints "floor% x% wake-ups/s".
run_floor() {
  "$floor_bin" &
  floor=$!
  sleep "$warmup"
  measure "$floor"
  kill "$floor"
  wait "$floor" 2>/dev/null || true
  floor=
}

results=()
for round in $(seq "$rounds"); do
  order=(ours)
  if [ -n "$reference" ]; then
    # Alternating, so that neither side always runs on a machine that has
    # just warmed up or cooled down.
    ((round % 2)) && order=(ours reference) || order=(reference ours)
  fi
  for which in "${order[@]}"; do results+=("$round $which $(run_round "$which" measure)"); done
  if [ -n "$floor_bin" ]; then results+=("$round floor $(run_floor)"); fi
done

# The peer at its menu took 2.5-2.8 times less CPU than the reference at its
# title, measured in one run (bench/reference.sh), and its X server about 1 %
# of a core less than the reference's: the one figure there is for the
# peer's X server, so the sums with it are the roughest of these estimates.
typed_by=$([ -n "$typist_bin" ] && echo "one X connection" || echo "xdotool, a connection an answer")
printf '%s\n' "${results[@]}" | awk -v w="$window" -v n="$rounds" -v typed_by="$typed_by" -v peer_lo=2.5 -v peer_hi=2.8 -v peer_x_less=1.0 "$awk_median"'
  function row(label, tg, tx, ts, bg, bx, bs, tw, bw) {
    printf "%-18s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.1f %8.1f\n", label, tg, tx, ts, bg, bx, bs, tw, bw
  }
  function floor_row(label, g, x, sum, w) {
    printf "%-18s %8.2f %8.2f %8.2f %8s %8s %8s %8.1f\n", label, g, x, sum, "", "", "", w
  }
  BEGIN { printf "%d rounds, %d s windows after a warm-up; %% of one core, and the game loop'"'"'s sleeps a second\n", n, w
          printf "busy: one answer (keypad digits, then Enter) every 0.6 s, mostly wrong, some right, typed by %s\n", typed_by
          printf "%-18s %8s %8s %8s %8s %8s %8s %8s %8s\n", "round", "title", "title X", "sum", "busy", "busy X", "sum",
                 "title /s", "busy /s"
          TG = 1; TX = 2; TS = 3; BG = 4; BX = 5; BS = 6; TW = 7; BW = 8 }  # the columns
  $2 == "floor" {  # the title columns only
    k = ++count[$2]
    v[$2, TG, k] = $3; v[$2, TX, k] = $4; v[$2, TS, k] = $3 + $4; v[$2, TW, k] = $5
    floor_row($1 " " $2, $3, $4, $3 + $4, $5)
    next }
  { k = ++count[$2]
    v[$2, TG, k] = $3; v[$2, TX, k] = $4; v[$2, TS, k] = $3 + $4; v[$2, TW, k] = $5
    v[$2, BG, k] = $6; v[$2, BX, k] = $7; v[$2, BS, k] = $6 + $7; v[$2, BW, k] = $8
    row($1 " " $2, $3, $4, $3 + $4, $6, $7, $6 + $7, $5, $8) }
  function take_medians(which,   k, f, i, a) {  # of every column into m
    k = count[which]
    for (f = TG; f <= BW; f++) {
      for (i = 1; i <= k; i++) a[i] = v[which, f, i]
      m[which, f] = median(a, k)
    }
  }
  function medians(which) {
    take_medians(which)
    row("median " which, m[which, TG], m[which, TX], m[which, TS], m[which, BG], m[which, BX], m[which, BS],
        m[which, TW], m[which, BW])
  }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  END {
    medians("ours")
    if (count["reference"]) medians("reference")
    if (count["floor"]) {
      take_medians("floor")
      floor_row("median floor", m["floor", TG], m["floor", TX], m["floor", TS], m["floor", TW])
      printf "the clock alone (bench/floor: a frame every period, nothing drawn): %.2f %% + the X server %.2f %% = %.2f %% of a core\n",
             m["floor", TG], m["floor", TX], m["floor", TS]
    }
    if (!count["reference"]) {
      print "no reference run (bench/reference.sh): no ratios"
      exit
    }
    printf "ours / reference: title %s, with the X server %s; busy %s, with the X server %s\n",
           ratio(m["ours", TG], m["reference", TG]), ratio(m["ours", TS], m["reference", TS]),
           ratio(m["ours", BG], m["reference", BG]), ratio(m["ours", BS], m["reference", BS])
    lo = m["reference", TG] / peer_hi; hi = m["reference", TG] / peer_lo
    printf "the peer at its menu, estimated (reference title / %.1f .. / %.1f): %.2f-%.2f %%\n", peer_hi, peer_lo, lo, hi
    if (lo <= 0) exit
    printf "ours / the peer: title %.2f-%.2f (goal <= 0.6: %s); busy %.2f-%.2f (goal <= 1.0: %s)\n",
           m["ours", TG] / hi, m["ours", TG] / lo, m["ours", TG] / lo <= 0.6 ? "met" : "missed",
           m["ours", BG] / hi, m["ours", BG] / lo, m["ours", BG] / lo <= 1.0 ? "met" : "missed"
    px = m["reference", TX] - peer_x_less
    if (px < 0) px = 0
    printf "the peer'"'"'s X server, estimated (the reference'"'"'s at its title less %.1f, at least 0): %.2f %%\n", peer_x_less, px
    printf "ours + X / the peer + X: title %.2f-%.2f (goal <= 0.6: %s); busy %.2f-%.2f (goal <= 1.0: %s)\n",
           m["ours", TS] / (hi + px), m["ours", TS] / (lo + px), m["ours", TS] / (lo + px) <= 0.6 ? "met" : "missed",
           m["ours", BS] / (hi + px), m["ours", BS] / (lo + px), m["ours", BS] / (lo + px) <= 1.0 ? "met" : "missed"
    if (!count["floor"]) exit
    # What the goals with the X server leave above the clock alone, against
    # what our game and its frames add to it.
    f = m["floor", TS]
    printf "left above the clock alone under the goals with X: title %.2f-%.2f %% (ours adds %.2f %%); busy %.2f-%.2f %% (ours adds %.2f %%)\n",
           0.6 * (lo + px) - f, 0.6 * (hi + px) - f, m["ours", TS] - f, lo + px - f, hi + px - f, m["ours", BS] - f
  }'

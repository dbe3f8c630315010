#!/usr/bin/env bash
# Two builds of the game against each other, for a change too small for
# make bench's rounds to show: ROUNDS rounds of each, interleaved (A B,
# then B A), each a run of the game with a window at the title and one in
# a busy game (bench/rounds.bash). Shares are % of one core from the
# threads' time on the CPU in /proc/PID/task/*/schedstat (to the
# nanosecond, where make bench's clock ticks are 10 ms), of the game and
# of the X server. Prints each run, the medians of each build, and the
# median of the rounds' differences B - A with how many rounds B was the
# cheaper: the host moves a share by more from one round to the next than
# most changes do, and a pair of runs side by side shares the host's mood.
#   bench/ab.sh BINARY_A BINARY_B [ROUNDS] [SECONDS] [TYPIST]
set -euo pipefail
bin_a=$1 bin_b=$2 rounds=${3:-8} window=${4:-10}
typist_bin=${5:-$(dirname "$0")/../build/bench/hollowmere_typist}
[ -x "$typist_bin" ] || { echo "no typist at $typist_bin: typing with xdotool"; typist_bin=; }
src=$(cd "$(dirname "$0")/.." && pwd)
source "$src/tests/e2e/lib.bash"
source "$src/bench/rounds.bash"
e2e_setup "$bin_a" "$src"
cp "$bin_a" "$E2E_DIR/A"
cp "$bin_b" "$E2E_DIR/B"
unset HOLLOWMERE_VERIFY_REPAINT  # the tests' repaint check would be measured too
trap '[ -n "$typist" ] && kill "$typist" 2>/dev/null; e2e_teardown' EXIT

on_cpu_ns() {  # $1 = pid: the time all its threads have run, in ns
  cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }'
}

# Prints "game% x%" over $window seconds, for the game $1.
measure_exact() {
  local g0 x0 t0 g1 x1 t1
  g0=$(on_cpu_ns "$1") x0=$(on_cpu_ns "$E2E_XVFB") t0=$(now)
  sleep "$window"
  g1=$(on_cpu_ns "$1") x1=$(on_cpu_ns "$E2E_XVFB") t1=$(now)
  awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%.3f %.3f\n", g / 1e7 / (b - a), x / 1e7 / (b - a) }'
}

results=()
for round in $(seq "$rounds"); do
  ((round % 2)) && order=(A B) || order=(B A)
  for which in "${order[@]}"; do results+=("$round $which $(run_round "$which" measure_exact)"); done
done

printf '%s\n' "${results[@]}" | awk -v n="$rounds" -v w="$window" -v a="$bin_a" -v b="$bin_b" "$awk_median"'
  BEGIN { printf "A = %s\nB = %s\n%d rounds, %d s windows; %% of one core (threads on the CPU, schedstat)\n", a, b, n, w
          printf "%-10s %9s %9s %9s %9s\n", "round", "title", "title X", "busy", "busy X" }
  { printf "%-10s %9.3f %9.3f %9.3f %9.3f\n", $1 " " $2, $3, $4, $5, $6
    for (f = 1; f <= 4; f++) v[$2, f, $1] = $(f + 2) }
  END {
    for (s = 0; s < 2; s++) {
      which = s ? "B" : "A"
      for (f = 1; f <= 4; f++) { for (r = 1; r <= n; r++) x[r] = v[which, f, r]; m[f] = median(x, n) }
      printf "%-10s %9.3f %9.3f %9.3f %9.3f\n", "median " which, m[1], m[2], m[3], m[4]
    }
    for (f = 1; f <= 4; f++) {
      less[f] = 0
      for (r = 1; r <= n; r++) { d[r] = v["B", f, r] - v["A", f, r]; if (d[r] < 0) less[f]++ }
      m[f] = median(d, n)
    }
    printf "%-10s %9.3f %9.3f %9.3f %9.3f\n", "B - A", m[1], m[2], m[3], m[4]
    printf "%-10s %9s %9s %9s %9s\n", "B cheaper", less[1] "/" n, less[2] "/" n, less[3] "/" n, less[4] "/" n
  }'

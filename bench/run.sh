#!/usr/bin/env bash
# The figures of the README in one run: the benchmarks (median and p99 over
# repetitions), the whole game for 10 s at the title under Xvfb (timer
# rates, frames, first frame, memory), then the CPU share of the game and of
# the X server at the title and during a busy game, in rounds, beside the
# reference build (bench/reference.sh) and the peer's share estimated from it.
#   bench/run.sh BUILD_DIR          everything
#   bench/run.sh BUILD_DIR probe    the game in its window only
set -euo pipefail
build=${1:-build}
if [ "${2:-}" != probe ]; then
  "$build/bench/hollowmere_bench" --benchmark_repetitions=15 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.05
  echo
fi
exec 3> /tmp/hollowmere-probe-display.$$
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f /tmp/hollowmere-probe-display.$$' EXIT
for _ in $(seq 50); do [ -s /tmp/hollowmere-probe-display.$$ ] && break; sleep 0.1; done
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user + system, in clock ticks
echo "== The game for 10 s at the title in a real window (Xvfb, dummy audio)"
x_before=$(cpu_ticks $xvfb) started=$(date +%s.%N)
DISPLAY=":$(head -n1 /tmp/hollowmere-probe-display.$$)" SDL_AUDIODRIVER=dummy "$build/bench/hollowmere_probe" 10
x_after=$(cpu_ticks $xvfb) ended=$(date +%s.%N)
awk -v t="$((x_after - x_before))" -v hz="$(getconf CLK_TCK)" -v s="$started" -v e="$ended" \
  'BEGIN { printf "X server CPU       %.2f %% of one core over the whole run (start-up included)\n", 100 * t / hz / (e - s) }'
kill $xvfb 2>/dev/null || true
[ "${2:-}" = probe ] && exit 0

echo
echo "== CPU of the game and of the X server, title and busy game in turn (Xvfb, dummy audio)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
src=$(cd "$(dirname "$0")/.." && pwd)
# The reference build runs in the same rounds; without it only our shares are printed.
reference=$(bash "$(dirname "$0")/reference.sh" "$build" "$src") || reference=
bash "$(dirname "$0")/cpu_share.sh" "$build/hollowmere" "$src" 3 20 "$reference" "$build/bench/hollowmere_typist" \
  "$build/bench/hollowmere_floor"

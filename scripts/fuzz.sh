#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan, and runs each for the
# given seconds (default 10) on its corpus in fuzz/corpus/NAME.
#   scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(record bmp wave)
bash scripts/sanitize.sh configure
cmake --build build-asan -j "$(nproc)" --target $(printf '%s_fuzz ' "${targets[@]}")
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  echo "== $t for ${seconds}s"
  SDL_VIDEODRIVER=offscreen ./build-asan/fuzz/${t}_fuzz -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" "fuzz/corpus/$t" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|Done|SUMMARY' || true
  rm -rf "$work"
done

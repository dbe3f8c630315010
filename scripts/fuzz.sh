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
  rc=0
  SDL_VIDEODRIVER=offscreen LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    ./build-asan/fuzz/${t}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work" "fuzz/corpus/$t" >"$work/log" 2>&1 || rc=$?
  grep -E 'stat::number_of_executed_units|^Done' "$work/log" || true
  if [ $rc -ne 0 ]; then
    tail -40 "$work/log"
    echo "fuzz target $t failed (exit $rc); inputs in $work"
    exit 1
  fi
  rm -rf "$work"
done

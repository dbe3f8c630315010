#!/usr/bin/env bash
# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer that
# serves both the test suite and the fuzz targets.
#   scripts/sanitize.sh configure|tests
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHOLLOWMERE_SANITIZE=ON -DHOLLOWMERE_FUZZ=ON >/dev/null
if [ "${1:-}" = tests ]; then
  cmake --build $build -j "$(nproc)" --target hollowmere_tests
  cd $build
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp
  # The soak is the longest test by far: it runs beside all the others.
  ./hollowmere_tests --gtest_filter='Soak.*' >soak.log 2>&1 &
  soak=$!
  rc=0
  ctest -E '^e2e_|^Soak[.]' -j "$(nproc)" --output-on-failure || rc=$?
  if ! wait $soak; then
    cat soak.log
    rc=1
  fi
  grep -E '^\[ +(OK|PASSED|FAILED) ' soak.log || true
  exit $rc
fi

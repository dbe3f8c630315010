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
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp \
    ctest -E '^e2e_' -j "$(nproc)" --output-on-failure
fi

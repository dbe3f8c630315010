#!/usr/bin/env bash
# Builds the reference for the CPU comparison: the game as it stood before
# the desktop's clock (200 scene ticks a second, whole frames presented,
# SDL's present). The peer drill game was once measured beside exactly this
# build, at 2.5-2.8 times less CPU at its menu than this build at its title;
# since the peer is never run here, running this build in the same run
# turns that ratio into an estimate for the peer on this machine. Built from
# git history into BUILD_DIR/reference once; prints the binary's path.
#   bench/reference.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
commit=8127b1a
dir=$(cd "$build" && pwd)/reference
if [ ! -x "$dir/build/hollowmere" ]; then
  git -C "$src" cat-file -e "$commit^{commit}" 2>/dev/null || {
    echo "reference.sh: commit $commit is not in $src's history (a shallow clone?)" >&2
    exit 1
  }
  rm -rf "$dir"
  mkdir -p "$dir/src"
  git -C "$src" archive "$commit" | tar -x -C "$dir/src"
  cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$dir/build.log" 2>&1 &&
    cmake --build "$dir/build" -j "$(nproc)" --target hollowmere >>"$dir/build.log" 2>&1 || {
    echo "reference.sh: the reference does not build; see $dir/build.log" >&2
    exit 1
  }
fi
echo "$dir/build/hollowmere"

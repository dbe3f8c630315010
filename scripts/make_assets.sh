#!/usr/bin/env bash
# Builds the asset generator and redraws every picture and sound into the
# repository (cg/, dat/, assets/builtin/), then refreshes the contact sheet.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target make_assets -j "$(nproc)"
"$build/assets/make_assets" "$root"
bash "$root/scripts/contact_sheet.sh"
echo "Regenerated cg/, dat/ and assets/builtin/ under $root"

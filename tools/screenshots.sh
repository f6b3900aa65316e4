#!/usr/bin/env bash
# Renders the desktop's windows offscreen to docs/desktop/*.png (main window with the example
# sheet, selection window, both units windows, input check report, About box) and measures the
# start-up: process start to a shown main window holding data/Data/Example.vesk, five runs.
#   bash tools/screenshots.sh [build folder]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target vesk_screenshots
program="$build/tests/desktop/shell/vesk_screenshots"
export QT_QPA_PLATFORM=offscreen

"$program" data docs/desktop

echo "start-up to a shown window with the example sheet, ms (from main() / from launch):"
for run in 1 2 3 4 5; do
  read -r inside launched < <("$program" --startup data "$(date +%s%3N)" 2>/dev/null)
  echo "  run $run: $inside / $launched"
done

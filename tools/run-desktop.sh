#!/usr/bin/env bash
# Build the desktop program (Release, in build/, with its program folder: the engine, the user
# guide, the units master file, Data/ and Model/) and start build/desktop/app/VESK with the
# arguments given, for example a sheet file:
#   bash tools/run-desktop.sh [sheet.vesk]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target VESK vesk_help >/dev/null
program="$PWD/build/desktop/app/VESK"
if [ ! -x "$program" ]; then
  echo "run-desktop: $program was not built (is Qt 6 installed? see README, Desktop)" >&2
  exit 1
fi
exec "$program" "$@"

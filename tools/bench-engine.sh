#!/usr/bin/env bash
# Build the engine (Release) and time it end to end on generated waters: per-water
# figures for DOC-free speciation, speciation with DOC, LC50 with /A4 and with /D, and
# the peak memory at 100 and 2000 waters. Options go to bench/engine_bench.py
# (--runs N, --quick). Single-threaded whole-process timings: run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
  else
    echo "bench-engine: /usr/bin/time is missing (Debian package 'time')." >&2
    exit 1
  fi
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target VESK_ROV8 >/dev/null
exec python3 bench/engine_bench.py --engine build/engine/VESK_ROV8 "$@"

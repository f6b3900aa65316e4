#!/usr/bin/env bash
# Build the engine and show its version and usage (the example run follows once the model data land).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target VESK_ROV8 >/dev/null
build/engine/VESK_ROV8 /V || true
build/engine/VESK_ROV8 /H || true

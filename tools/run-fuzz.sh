#!/usr/bin/env bash
# Builds the libFuzzer targets of the engine's readers with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for the given number of seconds.
#   bash tools/run-fuzz.sh [seconds per target, default 60] [target ...]
# Targets: command_line parameter_file organic_database observations (default: all).
# Seeds come from tests/fuzz/corpus/<target>/ (left unchanged); what a run learns is kept
# in build-fuzz/corpus/<target>/ for the next run. A finding stops its target and leaves
# the input as build-fuzz/findings/<target>/crash-* (or timeout-*, leak-*, oom-*); the
# script then ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(command_line parameter_file organic_database observations)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVESK_FUZZ=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

failed=0
for t in "${targets[@]}"; do
  # Absolute paths: the targets work in a scratch folder of their own.
  work="$PWD/build-fuzz/corpus/$t" findings="$PWD/build-fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$t: ${seconds} s"
  # -timeout: one input that takes this long is a hang; -max_len: far above any seed.
  if ! "build-fuzz/tests/fuzz/fuzz_$t" "$work" "$PWD/tests/fuzz/corpus/$t" \
      -max_total_time="$seconds" -timeout=10 -max_len=16384 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"build-fuzz/fuzz_$t.log"; then
    failed=1
    echo "fuzz_$t: FINDING (see build-fuzz/fuzz_$t.log and $findings/)"
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added|Done [0-9]+ runs" \
    "build-fuzz/fuzz_$t.log" || true
done
exit "$failed"

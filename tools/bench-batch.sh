#!/usr/bin/env bash
# Throughput of batch runs against one engine process (a measurement, not a test):
#   tools/bench-batch.sh [waters [runs]]        (default 20000 waters, best of 3 runs)
# Builds the Release engine in build-batch, generates toxicity waters with
# tools/gen_waters.py and times, whole process and best of the runs, the copper / fathead minnow
# LC50s (/L /A4 /QQ) of one engine process, of one engine process with /F, and of
# tools/vesk-batch --backend local with one shard per core. Prints the waters per second
# and the ratios; the batch's files are checked against the /F run's. Run it on a quiet
# machine: every core is used.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
waters=${1:-20000}
runs=${2:-3}
cores=$(nproc)

cmake -S . -B build-batch -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >/dev/null
nice -n 10 cmake --build build-batch -j2 --target VESK_ROV8 >/dev/null
engine=$repo/build-batch/engine/VESK_ROV8

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp data/Model/Cu_Fathead_Minnow_1_1_01.dat data/Model/VESK_Organic.db "$tmp/"
python3 tools/gen_waters.py "$waters" --toxicity > "$tmp/waters.txt"
param=Cu_Fathead_Minnow_1_1_01.dat

# best <name> <command...>: the least wall time of $runs runs in $tmp, in seconds; the
# line printed also gives that run's processor time (user + system, children included),
# which another load on the machine changes less than the wall time.
best() {
  local name=$1; shift
  local t least= cpu=
  for _ in $(seq "$runs"); do
    TIMEFORMAT='%R %U %S'
    t=$( { time (cd "$tmp" && "$@" >/dev/null 2>&1) || echo "FAILED: $*" >&2; } 2>&1 )
    read -r wall user sys <<<"$t"
    if [ -z "$least" ] || awk -v a="$wall" -v b="$least" 'BEGIN { exit !(a < b) }'; then
      least=$wall
      cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    fi
  done
  printf '%-34s %8.2f s %9.0f waters/s %8.2f s processor\n' "$name" "$least" \
    "$(awk -v n="$waters" -v t="$least" 'BEGIN { print n / t }')" "$cpu" >&2
  echo "$least"
}

echo "$waters LC50s (/L /A4 /QQ), copper / fathead minnow, $cores cores, best of $runs" \
  "(load before: $(cut -d' ' -f1 /proc/loadavg)):" >&2
one=$(best "one engine process" "$engine" $param waters.txt /L /A4 /QQ)
fresh=$(best "one engine process with /F" "$engine" $param waters.txt /L /A4 /QQ /F)
mkdir -p "$tmp/ref"
mv "$tmp/waters.sim" "$tmp/waters.det" "$tmp/ref/"
# Debian's own interpreter where there is one, as on a Debian machine or in CI (a version
# manager's shim in front of python3 would add its own start-up to every call).
py=$(command -v /usr/bin/python3 || command -v python3)
batch=$(best "vesk-batch, local, $cores shards" "$py" "$repo/tools/vesk-batch" \
          --engine "$engine" --fresh $param waters.txt /L /A4 /QQ)
for f in waters.sim waters.det; do
  cmp -s "$tmp/ref/$f" "$tmp/$f" || echo "NOTE: the batch's $f differs from the /F run's" >&2
done
# The machine's own ceiling: the shards' engines started at once without the tool.
(cd "$tmp" && "$py" "$repo/tools/vesk-batch" --engine "$engine" --fresh --keep-work $param waters.txt \
   /L /A4 /QQ >/dev/null)
bare() {
  for d in "$tmp"/waters.batch/shard-*; do
    (cd "$d" && "$engine" "$tmp/$param" shard.txt /L /A4 /F /QQ) &
  done
  wait
}
bare=$(best "$cores engines at once, no tool" bare)
awk -v one="$one" -v fresh="$fresh" -v batch="$batch" -v bare="$bare" 'BEGIN {
  printf "batch against one process:          %.2f x throughput\n", one / batch
  printf "batch against one process with /F:  %.2f x throughput\n", fresh / batch
  printf "bare engines against one process:   %.2f x throughput\n", one / bare
  printf "cost of /F in one process:          %+.1f %%\n", 100 * (fresh / one - 1)
}'

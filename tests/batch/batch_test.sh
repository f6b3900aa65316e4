#!/usr/bin/env bash
# tools/vesk-batch against one engine run with /F: the merged files must be those of the
# unsplit run byte for byte, for both input layouts and any number of shards; a failed
# shard is told with the whole file's observation and line, and nothing is merged; a rerun
# repeats only the unfinished shards; a split run without /F is refused.
#   batch_test.sh <engine> <source folder> layouts|derivatives|failures
set -uo pipefail
engine=$(realpath "$1")
src=$(realpath "$2")
part=$3
batch=$src/tools/vesk-batch
for tool in parallel python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() {  # same <expected file> <actual file>
  if [ ! -f "$2" ]; then fail "$2 was not written"
  elif ! cmp -s "$1" "$2"; then fail "$2 differs from $1"; diff "$1" "$2" | head -6; fi
}
vb() { "$batch" --engine "$engine" "$@"; }

# A file in the engine's layout: 15 waters, the six test waters cycled with new labels.
mkdir -p "$tmp/native"
cp "$src/tests/data/run/copper-reference.dat" "$src/tests/data/run/reference.db" "$tmp/native/"
{
  printf '15\r\n'
  tr -d '\r' < "$src/tests/data/run/copper-waters.txt" | sed -n '2,3p' | sed 's/$/\r/'
  for i in $(seq 1 15); do
    tr -d '\r' < "$src/tests/data/run/copper-waters.txt" | sed -n "$(( (i - 1) % 6 + 4 ))p" |
      sed "s/^[^,]*/w$i/; s/\$/\r/"
  done
} > "$tmp/native/waters.txt"
# Three waters with LF line ends for the derivatives.
{ echo 3; sed -n '2,3p;5,7p' "$src/tests/data/run/copper-waters.txt" | tr -d '\r'; } \
  > "$tmp/native/few.txt"

# The sheet example in its own folders, named as typed from the folder above them; the
# input's folder name holds a blank.
mkdir -p "$tmp/sheet/My Data" "$tmp/sheet/Model"
cp "$src/data/Data/Example.vesk" "$tmp/sheet/My Data/"
cp "$src/data/Model/Cu_Fathead_Minnow_1_1_01.dat" "$src/data/Model/VESK_Organic.db" \
  "$tmp/sheet/Model/"

# reference <folder> <engine arguments...>: one engine run, its files kept in <folder>/ref.
reference() {
  local dir=$1; shift
  (cd "$dir" && "$engine" "$@" >/dev/null) || fail "engine run in $dir: $*"
  mkdir -p "$dir/ref"
  for f in "$dir"/*.sim "$dir"/*.det "$dir"/*.der "$dir"/My\ Data/*.sim "$dir"/My\ Data/*.det \
           "$dir"/VESK.LOG "$dir"/elapsed; do
    [ -f "$f" ] && mv "$f" "$dir/ref/"
  done
}
# compare <folder> <file names...>: the batch's files against the reference run's.
compare() {
  local dir=$1; shift
  for f in "$@"; do same "$dir/ref/$(basename "$f")" "$dir/$f"; rm -f "$dir/$f"; done
}

layouts() {
echo "== split runs give the unsplit run's files"
reference "$tmp/native" copper-reference.dat waters.txt /L /A4 /F
for k in 1 2 3 7; do
  (cd "$tmp/native" && vb --shards $k copper-reference.dat waters.txt /L /A4 >/dev/null) ||
    fail "engine layout, $k shards: status $?"
  compare "$tmp/native" waters.sim waters.det VESK.LOG
  [ -e "$tmp/native/waters.batch" ] && fail "the work folder stays after a merge"
done

reference "$tmp/sheet" Model/Cu_Fathead_Minnow_1_1_01.dat "My Data/Example.vesk" /w/qq /F
rm -f "$tmp/sheet/ref/elapsed"
for k in 1 2 3 7; do
  (cd "$tmp/sheet" && vb --shards $k Model/Cu_Fathead_Minnow_1_1_01.dat "My Data/Example.vesk" \
     /w/qq >/dev/null) || fail "sheet layout, $k shards"
  grep -qE '^ [0-9]+ '$'\r''$' "$tmp/sheet/elapsed" || fail "no elapsed file with /QQ"
  rm -f "$tmp/sheet/elapsed"
  compare "$tmp/sheet" "My Data/Example.sim" "My Data/Example.det" VESK.LOG
done
}

derivatives() {
echo "== with /D the .der file too"
reference "$tmp/native" copper-reference.dat few.txt /D/a4 /F
(cd "$tmp/native" && vb --shards 3 copper-reference.dat few.txt /D/a4 >/dev/null) ||
  fail "derivatives, 3 shards"
compare "$tmp/native" few.sim few.det few.der VESK.LOG
}

failures() {
reference "$tmp/native" copper-reference.dat waters.txt /L /A4 /F
echo "== a failed shard is told with the whole file's observation, nothing is merged"
mkdir -p "$tmp/resume"
cp "$tmp/native/"{copper-reference.dat,reference.db,waters.txt} "$tmp/resume/"
cp -r "$tmp/native/ref" "$tmp/resume/"
sed -i '12s/^\(w9, [^,]*, [^,]*,\) [^,]*,/\1 20,/' "$tmp/resume/waters.txt"
grep -q '^w9, [^,]*, [^,]*, 20,' "$tmp/resume/waters.txt" || fail "the fixture did not get pH 20"
echo "an earlier run" > "$tmp/resume/waters.sim"
out=$(cd "$tmp/resume" && vb --shards 3 copper-reference.dat waters.txt /L /A4 2>&1)
status=$?
echo "$out"
[ $status = 1 ] || fail "a failed shard gives status $status"
grep -q 'shard 2 of 3 (observations 6 to 10 of waters.txt) failed' <<<"$out" ||
  fail "the failed shard is not named"
grep -q 'line 12, observation 9 ("w9")' <<<"$out" ||
  fail "the message does not name observation 9 on line 12 of the whole file"
for f in waters.sim waters.det VESK.LOG; do
  [ -e "$tmp/resume/$f" ] && fail "$f is there after a failed batch"
done
[ -f "$tmp/resume/waters.batch/shard-02/shard.txt" ] || fail "the failed shard's folder is gone"

echo "== a rerun repeats only the unfinished shard"
cp "$tmp/native/waters.txt" "$tmp/resume/waters.txt"
out=$(cd "$tmp/resume" && vb --shards 3 copper-reference.dat waters.txt /L /A4 2>&1) ||
  fail "the rerun failed"
echo "$out"
for i in 1 3; do
  grep -q "shard $i of 3 already done, skipped" <<<"$out" || fail "shard $i was run again"
done
grep -q "shard 2 of 3 (observations 6 to 10) done" <<<"$out" || fail "shard 2 was not run"
compare "$tmp/resume" waters.sim waters.det VESK.LOG

echo "== runs the tool refuses"
cases=(
  "--keep-order-state --shards 2|cannot be split"
  "--shards 0|whole number"
  "--shards 2 copper-reference.dat waters.txt /L /l|given twice"
  "--shards 2 copper-reference.dat waters.txt /S|not for batch runs"
  "--shards 2 copper-reference.dat waters.txt extra|not an engine option"
)
for c in "${cases[@]}"; do
  args=${c%%|*} expect=${c#*|}
  [[ $args == *waters.txt* ]] || args="$args copper-reference.dat waters.txt /L"
  # shellcheck disable=SC2086
  out=$(cd "$tmp/native" && vb $args 2>&1) && fail "vesk-batch $args was not refused"
  grep -q "$expect" <<<"$out" || fail "vesk-batch $args: no \"$expect\" in: $out"
done
[ -e "$tmp/native/waters.sim" ] && fail "a refused run wrote waters.sim"
# Unsplit, the run without /F is allowed and is one engine run.
reference "$tmp/native" copper-reference.dat waters.txt /L /A4
(cd "$tmp/native" && vb --shards 1 --keep-order-state copper-reference.dat waters.txt /L /A4 \
   >/dev/null) || fail "--keep-order-state with one shard"
compare "$tmp/native" waters.sim waters.det VESK.LOG
}

case $part in
  layouts|derivatives|failures) $part ;;
  *) echo "unknown part $part"; exit 2 ;;
esac
[ $failures = 0 ] && echo "all batch checks passed"
exit $((failures > 0))

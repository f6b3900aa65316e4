#!/usr/bin/env bash
# Build the engine and run it on the shipped example sheet (copper, fathead minnow) with
# /W /L /A4, then print the LC50 of every water. The run happens in build/example, so the
# shipped files stay untouched. Without the model data in data/ it shows the engine's
# version and usage instead.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target VESK_ROV8 >/dev/null
engine="$PWD/build/engine/VESK_ROV8"
model="$PWD/data/Model/Cu_Fathead_Minnow_1_1_01.dat"
sheet="$PWD/data/Data/Example.vesk"

if [ ! -f "$model" ] || [ ! -f "$sheet" ]; then
  echo "No model data in data/ yet: engine version and usage."
  "$engine" /V
  "$engine" /H
  exit 0
fi

work=build/example
rm -rf "$work"
mkdir -p "$work"
cp "$sheet" "$work/Example.vesk"
(cd "$work" && "$engine" "$model" Example.vesk /W /L /A4 /Q)

# LC50 in characters 61 to 71 of each data row of the .sim file (after three lines).
echo
echo "LC50 of copper for the fathead minnow ($work/Example.sim)"
awk 'NR > 3 {
       sub(/\r$/, "")
       site = substr($0, 1, 21); sample = substr($0, 22, 21)
       gsub(/"/, "", site); gsub(/"/, "", sample)
       lc50 = substr($0, 61, 11) + 0
       printf "%-20s %-20s %7s %11.3e %9.2f\n", site, sample, substr($0, 54, 7), lc50, lc50 * 63.546e6
     }
     NR == 3 { printf "%-20s %-20s %7s %11s %9s\n", "Site", "Sample", "pH", "LC50 mol/L", "ug/L" }' \
  "$work/Example.sim"

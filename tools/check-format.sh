#!/usr/bin/env bash
# Checks that the C++ sources of the folders below are laid out as .clang-format says
# (clang-format 14, Debian package clang-format). Prints each difference and ends with
# status 1 when there is one. With --fix the files are formatted in place instead.
set -euo pipefail

# Folders whose .cpp and .h files are checked, and single files.
FOLDERS=(
  engine
  tests/run
  tests/model
  tests/solver
  tests/golden
  tests/data_files
  tests/fuzz
  tests/support
  desktop
  tests/desktop
  packaging
)
FILES=(
  bench/solver_bench.cpp
  bench/organic_bench.cpp
  bench/search_bench.cpp
  bench/desktop_bench.cpp
)

cd "$(dirname "$0")/.."
format=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null; then format="$candidate"; break; fi
done
if [ -z "$format" ]; then
  echo "check-format: clang-format is missing (Debian package clang-format)." >&2
  exit 1
fi
if ! "$format" --version | grep -q "version 14\."; then
  echo "check-format: $("$format" --version) is not clang-format 14; layouts may differ." >&2
fi

mapfile -t sources < <(find "${FOLDERS[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
sources+=("${FILES[@]}")

if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${sources[@]}"
  exit 0
fi
"$format" --dry-run --Werror "${sources[@]}"
echo "check-format: ${#sources[@]} files laid out as .clang-format says."

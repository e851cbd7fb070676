#!/usr/bin/env bash
# The C and C++ sources: the format check (.clang-format) over every tracked file outside
# frontend/, then clang-tidy (.clang-tidy; every finding an error) over the core's translation
# units, as build/compile_commands.json compiles them, in parallel.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

git ls-files -z -- '*.c' '*.h' '*.cpp' '*.hpp' ':!:frontend/' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: every C and C++ file is formatted"

if [ ! -f build/compile_commands.json ]; then
  echo "10-native-lint: build/compile_commands.json is missing (run bash scripts/build)" >&2
  exit 1
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# run-clang-tidy names every file it starts; only the findings are worth showing.
if run-clang-tidy -p build -quiet -j "$(nproc)" "$PWD/src/" >"$log" 2>&1; then
  echo "clang-tidy: no finding in src/"
else
  grep -v '^clang-tidy-[0-9]* \|^[0-9]* warnings* generated\.$\|^Suppressed [0-9]* warnings\|^Use -header-filter' "$log" >&2
  echo "10-native-lint: clang-tidy found the faults above" >&2
  exit 1
fi

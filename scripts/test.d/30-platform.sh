#!/usr/bin/env bash
# The stand-ins for the macOS programs (platform/bin), against fake desktop tools.
# The modules run side by side: nearly all their time is spent starting small programs.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/platform"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
pids=()
for module in test_*.py; do
  /usr/bin/python3 -m unittest "${module%.py}" >"$logs/${module%.py}.log" 2>&1 &
  pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for log in "$logs"/*.log; do
  echo "-- $(basename "$log" .log)"
  cat "$log"
done
exit $status

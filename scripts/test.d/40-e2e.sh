#!/usr/bin/env bash
# End-to-end test of the dock on screen: the real executable under Xvfb (with xcompmgr), driven by
# WebKitWebDriver and checked from outside with X tools. Bounded to 7 minutes; each file starts its own dock, and the files run side by side.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -x build/bin/norvix-dock ]; then
  echo "40-e2e: build/bin/norvix-dock was not built (GTK/WebKitGTK missing?)" >&2
  exit 1
fi
for tool in Xvfb xcompmgr openbox xprop xwininfo xdotool WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "40-e2e: $tool is missing (run scripts/setup)" >&2; exit 1; }
done
exec timeout --kill-after=10 420 node --test --test-timeout=300000 --test-reporter=tap tests/e2e/

#!/usr/bin/env bash
# The desktop shell's extras beyond the base list: X headers for the pointer watch (XInput 2), for
# the end-to-end test's X probe and for the idle benchmark's frame counter (XDamage, XFixes).
set -euo pipefail
missing=()
for p in libx11-dev libxext-dev libxi-dev libxdamage-dev libxfixes-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

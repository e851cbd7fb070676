#!/usr/bin/env bash
# Front end: Node.js and npm, Debian's Chromium for the browser tests, and the
# npm packages pinned by frontend/package-lock.json. Safe to run again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
frontend="$root/frontend"

packages=()
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi
if [ ! -x /usr/bin/chromium ]; then
  packages+=(chromium)
fi
if [ "${#packages[@]}" -gt 0 ]; then
  echo "frontend setup: apt-get install ${packages[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${packages[@]}"
fi

# The build tools need Node.js 20.19 or later.
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "frontend setup: Node.js $(node --version) is too old (20.19 or later is needed)" >&2
  exit 1
fi

# Reinstall only when the lock file changed since the last install.
stamp="$frontend/node_modules/.norvix-lock.sha256"
want="$(sha256sum "$frontend/package-lock.json" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "frontend setup: node_modules up to date"
else
  echo "frontend setup: npm ci"
  (cd "$frontend" && npm ci --no-audit --no-fund)
  echo "$want" > "$stamp"
fi

#!/usr/bin/env bash
# Front end: type check, unit tests, then the browser rig on a fresh build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root/frontend"

if [ ! -d node_modules ]; then
  echo "frontend tests: node_modules missing, running npm ci"
  npm ci --no-audit --no-fund
fi

npm run --silent typecheck
# The contract test reads the native tools of the build that scripts/test made first.
NORVIX_REQUIRE_NATIVE=1 npx vitest run

# Build when there is no build yet or an input is newer than it.
if [ ! -f dist/index.html ] || [ -n "$(find src index.html package-lock.json vite.config.ts tailwind.config.js postcss.config.js ../cmake/implementation-settings.json -newer dist/index.html -print -quit)" ]; then
  npx vite build --logLevel warn
fi

npm run --silent test:browser

#!/usr/bin/env bash
# Front end: ESLint and the Prettier check (front end, end-to-end tests, scripts).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root/frontend"

if [ ! -d node_modules ]; then
  echo "frontend lint: node_modules missing, running npm ci"
  npm ci --no-audit --no-fund
fi

npm run --silent lint
npm run --silent format:check

#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs every test: native (ctest), page
# (vitest) and end to end (the real program under Xvfb, driven through WebKitWebDriver).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/tools/setup.sh"
npm ci --prefix tests/e2e --no-audit --no-fund

echo "== native tests"
ctest --test-dir build --output-on-failure --timeout 120 -j "$(nproc)"

echo "== page tests"
npm run --prefix web test

echo "== end-to-end tests"
xvfb-run -a -s "-screen 0 1400x1000x24" npm run --prefix tests/e2e test

#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs every test: native (ctest), page
# (vitest) and end to end (the real program under Xvfb, driven through WebKitWebDriver).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Objects are shared between build folders: paths inside the tree do not change the cache key.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
"$top/tools/setup.sh"
npm ci --prefix tests/e2e --no-audit --no-fund

echo "== native tests"
ctest --test-dir build --output-on-failure --timeout 120 -j "$(nproc)"

echo "== layer check of the page"
npm run --prefix web check:layers

echo "== page tests"
npm run --prefix web test

echo "== test build of the program (dialogs from a script, loopback deployment)"
deployment="$top/tests/fixtures/deployment-loopback.json"
(cd web && TESSARO_DEPLOYMENT="$deployment" npx vite build --outDir "$top/build-test/dist" --emptyOutDir)
cmake -S . -B build-test -G Ninja -DTESSARO_TEST_HOOKS=ON -DTESSARO_TESTS=OFF \
  -DTESSARO_DEPLOYMENT="$deployment" -DTESSARO_DIST="$top/build-test/dist"
cmake --build build-test --target corvela-tessaro

echo "== end-to-end tests"
TESSARO_BINARY="$top/build-test/corvela-tessaro" \
  xvfb-run -a -s "-screen 0 1400x1000x24" npm run --prefix tests/e2e test

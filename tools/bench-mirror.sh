#!/usr/bin/env bash
# Benchmark of the cloud mirror (not a test): an unchanged pass in the real program over 5,000
# notes in 200 folders and over 20,000 in 400, beside the same pass over 200 notes, through the
# page's disk side, the bridge and the native file service, against a cloud stand-in started for
# the run (tests/e2e/bench-mirror.mjs). Builds the test build of the program first, unless
# TESSARO_BINARY names one; TESSARO_TEST_DEPLOYMENT names another test deployment (its cloud port
# is the stand-in's). Usage: tools/bench-mirror.sh [runs] [sizes, e.g. 5000,20000]
# The pass without the disk side, on an in-memory file system: npm run --prefix web bench:mirror
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
[ -d tests/cloud/node_modules ] || npm ci --prefix tests/cloud --no-audit --no-fund
[ -d tests/e2e/node_modules ] || npm ci --prefix tests/e2e --no-audit --no-fund
[ -d web/node_modules ] || npm ci --prefix web --no-audit --no-fund
deployment=${TESSARO_TEST_DEPLOYMENT:-$top/tests/fixtures/deployment-loopback.json}
port=$(node -e 'console.log(new URL(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).cloudDatabaseUrl).port)' "$deployment")
if [ -z "${TESSARO_BINARY:-}" ]; then
  (cd web && TESSARO_DEPLOYMENT="$deployment" npx vite build --outDir "$top/build-test/dist" --emptyOutDir)
  cmake -S . -B build-test -G Ninja -DTESSARO_TEST_HOOKS=ON -DTESSARO_TESTS=OFF \
    -DTESSARO_DEPLOYMENT="$deployment" -DTESSARO_DIST="$top/build-test/dist"
  cmake --build build-test --target corvela-tessaro
  export TESSARO_BINARY="$top/build-test/corvela-tessaro"
fi
work=$(mktemp -d)
standin_pid=
stop() {
  if [ -n "$standin_pid" ]; then
    kill -TERM "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
node tests/cloud/start.mjs --port "$port" --state "$work/state.json" >"$work/log" 2>&1 &
standin_pid=$!
for _ in $(seq 600); do
  [ -f "$work/state.json" ] && break
  kill -0 "$standin_pid" 2>/dev/null || { cat "$work/log" >&2; echo "error: the cloud stand-in did not start" >&2; exit 1; }
  sleep 0.1
done
[ -f "$work/state.json" ] || { cat "$work/log" >&2; echo "error: the cloud stand-in did not start in time" >&2; exit 1; }
TESSARO_TEST_DEPLOYMENT="$deployment" TESSARO_CLOUD_STANDIN="$work/state.json" \
  xvfb-run -a -s "-screen 0 1400x1000x24" node tests/e2e/bench-mirror.mjs "$@"

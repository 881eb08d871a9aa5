#!/usr/bin/env bash
# Benchmark of the cloud mirror (not a test): an unchanged pass over 5,000 notes in 200 folders,
# its time and requests, beside the same pass over 50 notes, against a cloud stand-in started for
# the run. Usage: tools/bench-mirror.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$top/tests/cloud/node_modules" ] || npm ci --prefix "$top/tests/cloud" --no-audit --no-fund
[ -d "$top/web/node_modules" ] || npm ci --prefix "$top/web" --no-audit --no-fund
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
node "$top/tests/cloud/start.mjs" --port 0 --state "$work/state.json" >"$work/log" 2>&1 &
standin_pid=$!
for _ in $(seq 600); do
  [ -f "$work/state.json" ] && break
  kill -0 "$standin_pid" 2>/dev/null || { cat "$work/log" >&2; echo "error: the cloud stand-in did not start" >&2; exit 1; }
  sleep 0.1
done
[ -f "$work/state.json" ] || { cat "$work/log" >&2; echo "error: the cloud stand-in did not start in time" >&2; exit 1; }
TESSARO_CLOUD_STANDIN="$work/state.json" npm run --prefix "$top/web" bench:mirror

#!/usr/bin/env bash
# Sets everything up, then starts the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
exec "$top/build/corvela-tessaro"

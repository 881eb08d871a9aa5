#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs, then the build: Debian packages (as root),
# the page's npm packages from its lockfile, the page build, the native build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Objects are shared between build folders: paths inside the tree do not change the cache key.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true

mapfile -t packages < <(grep -v -e '^#' -e '^$' tools/debian-packages.txt)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: missing Debian packages (run as root to install them): ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
  echo "error: Node.js 20 or later is needed to build the page (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi

npm ci --prefix web --no-audit --no-fund
npm ci --prefix corvela-voice-core/third_party --ignore-scripts --no-audit --no-fund  # the whisper.cpp sources
npm run --prefix web build

cmake -S . -B build -G Ninja ${TESSARO_CMAKE_ARGS:-}
cmake --build build

#!/usr/bin/env bash
# clang-tidy over the project's own C++ (the checks are in .clang-tidy; every warning is an
# error), one file a process, as many at a time as there are processors. It reads the compile
# database of a configured and built folder (generated headers must exist): build/, or the one
# given. Debian 12's clang-tidy 14 cannot read libstdc++ 12's <expected>, hence clang-tidy-19.
#
#   tools/tidy-native.sh [BUILD_FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tidy=${CLANG_TIDY:-clang-tidy-19}
jobs=${TIDY_JOBS:-$(nproc)}
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "error: no compile database in $build (configure and build it first)" >&2; exit 1; }

# Our own sources; the third-party trees and the files the build generates are left out.
mapfile -t files < <(sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
  grep -E "^$top/(shell|src|corvela-voice-core/(src|bench)|tests/(native|fixtures))/" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "error: no project sources in $database" >&2; exit 1; }

# A file's findings are printed together, once it is done; a clean file prints nothing.
check_one='
  found=$("$0" -p "$1" --quiet "$2" 2>&1) && exit 0
  printf "%s\n" "$found" | grep -v "^[0-9]* warnings\{0,1\} generated\.$"
  exit 1'
start=$(date +%s)
status=0
printf '%s\n' "${files[@]}" | xargs -d '\n' -n 1 -P "$jobs" sh -c "$check_one" "$tidy" "$build" || status=$?
echo "clang-tidy $("$tidy" --version | sed -n 's/.*LLVM version \([0-9.]*\).*/\1/p'): ${#files[@]} files in" \
  "$(( $(date +%s) - start )) s, $jobs at a time"
if [ "$status" -ne 0 ]; then
  echo "error: clang-tidy found problems (above)" >&2
  exit 1
fi

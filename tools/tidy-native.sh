#!/usr/bin/env bash
# clang-tidy over the project's own C++ (the checks are in .clang-tidy; every warning is an
# error), one file a process, as many at a time as there are processors. It reads the compile
# database of a configured and built folder (generated headers must exist): build/, or the one
# given. Debian 12's clang-tidy 14 cannot read libstdc++ 12's <expected>, hence clang-tidy-19.
#
# A file that passed is remembered in a cache (like the compiler's, under
# ${XDG_CACHE_HOME:-~/.cache}/corvela-tessaro/clang-tidy, or $TESSARO_TIDY_CACHE) and not
# checked again while everything its result depends on is the same: clang-tidy's version, the
# .clang-tidy files, the file's compile command, and the bytes of the file and of every header
# it includes (listed by clang-19's preprocessor with that command's flags). A file with
# findings, or whose headers cannot be listed, is never remembered.
#
#   tools/tidy-native.sh [BUILD_FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tidy=${CLANG_TIDY:-clang-tidy-19}
preprocessor=${TIDY_PREPROCESSOR:-clang++-19}
jobs=${TIDY_JOBS:-$(nproc)}
cache=${TESSARO_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvela-tessaro/clang-tidy}
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "error: no compile database in $build (configure and build it first)" >&2; exit 1; }
mkdir -p "$cache"
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT

# Our own sources; the third-party trees and the files the build generates are left out.
mapfile -t files < <(sed -n 's/^  "file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
  grep -E "^$top/(shell|src|corvela-voice-core/(src|bench)|tests/(native|fixtures))/" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "error: no project sources in $database" >&2; exit 1; }
start=$(date +%s)

# Each file's key, "KEY FILE" a line ("- FILE" where it cannot be had).
version=$("$tidy" --version)
printf '%s\n' "${files[@]}" |
  python3 "$top/tools/tidy-keys.py" "$database" "$top" "$version" "$preprocessor" "$jobs" >"$run/keys"

# A file's findings are printed together, once it is done; a clean file prints nothing.
check_one='
  key=${4%% *} file=${4#* }
  if [ "$key" != - ] && [ -e "$2/$key" ]; then
    touch "$2/$key" && echo >>"$3/cached" && exit 0
  fi
  echo >>"$3/checked"
  if found=$("$0" -p "$1" --quiet "$file" 2>&1); then
    [ "$key" = - ] || : >"$2/$key"
    exit 0
  fi
  printf "%s\n" "$found" | grep -v "^[0-9]* warnings\{0,1\} generated\.$"
  exit 1'
status=0
xargs -d '\n' -n 1 -P "$jobs" sh -c "$check_one" "$tidy" "$build" "$cache" "$run" <"$run/keys" || status=$?
# Results not used for a month are let go.
find "$cache" -type f -mtime +30 -delete 2>/dev/null || true
count() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }
echo "clang-tidy $(sed -n 's/.*LLVM version \([0-9.]*\).*/\1/p' <<<"$version"): ${#files[@]} files," \
  "$(count "$run/checked") checked, $(count "$run/cached") unchanged since they passed (kept in $cache)," \
  "in $(( $(date +%s) - start )) s, $jobs at a time"
if [ "$status" -ne 0 ]; then
  echo "error: clang-tidy found problems (above)" >&2
  exit 1
fi

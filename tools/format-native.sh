#!/usr/bin/env bash
# clang-format over the project's own C++ (the style is in .clang-format): every .cpp and .h that
# git tracks in shell/, src/, corvela-voice-core/src and bench, tests/native and tests/fixtures;
# the third-party trees are left alone. Formats in place, or with --check only lists the files
# that are not formatted and fails when there is one.
#
#   tools/format-native.sh [--check]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=${CLANG_FORMAT:-clang-format-19}
check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# The tracked files of a checkout; without git, the same folders as they are on disk.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  listed=$(git ls-files -- '*.cpp' '*.h')
else
  listed=$(find shell src corvela-voice-core/src corvela-voice-core/bench tests/native tests/fixtures \
    -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
mapfile -t files < <(printf '%s\n' "$listed" | grep -E '^(shell|src|corvela-voice-core/(src|bench)|tests/(native|fixtures))/')
[ ${#files[@]} -gt 0 ] || { echo "error: no C++ files found" >&2; exit 1; }

version=$("$format" --version | sed -n 's/.*version \([0-9.]*\).*/\1/p')
start=$(date +%s%N)
took() { echo "$(( ($(date +%s%N) - start) / 1000000 )) ms"; }
if ! $check; then
  printf '%s\n' "${files[@]}" | xargs -d '\n' -n 16 -P "$(nproc)" "$format" -i
  echo "clang-format $version: ${#files[@]} files formatted in $(took)"
  exit 0
fi
# --dry-run prints a warning for every change it would make and exits 0, so a file with output
# is not formatted; a failure (an unreadable style, say) stops the check.
check_some='
  for file; do
    changes=$("$0" --dry-run "$file" 2>&1) || { printf "%s\n" "$changes" >&2; exit 255; }
    if [ -n "$changes" ]; then printf "%s\n" "$file"; fi
  done'
if ! found=$(printf '%s\n' "${files[@]}" | xargs -d '\n' -n 16 -P "$(nproc)" sh -c "$check_some" "$format"); then
  echo "error: $format failed (above)" >&2
  exit 1
fi
mapfile -t unformatted < <(printf '%s' "$found" | sort)
echo "clang-format $version: ${#files[@]} files checked in $(took)"
if [ ${#unformatted[@]} -gt 0 ]; then
  printf '  not formatted: %s\n' "${unformatted[@]}" >&2
  echo "error: ${#unformatted[@]} files are not formatted; tools/format-native.sh formats them" >&2
  exit 1
fi

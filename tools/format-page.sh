#!/usr/bin/env bash
# Prettier over the page's code: web/ (the sources, the build's and the checks' config files) and
# tests/e2e, each folder with its own style (.prettierrc.json) and its own Prettier from its
# packages; what npm installs and writes is left out (node_modules/, the .prettierignore files).
# Formats in place, or with --check only lists the files that are not formatted and fails when
# there is one. Run `npm ci` in both folders first.
#
#   tools/format-page.sh [--check]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

status=0
for folder in web tests/e2e; do
  prettier="$top/$folder/node_modules/.bin/prettier"
  [ -x "$prettier" ] || { echo "error: no Prettier in $folder (npm ci --prefix $folder)" >&2; exit 1; }
  start=$(date +%s%N)
  cd "$top/$folder"
  if $check; then
    # --list-different exits 1 when it lists a file, 2 when Prettier itself fails.
    found=0
    unformatted=$("$prettier" --list-different .) || found=$?
    [ "$found" -le 1 ] || { echo "error: Prettier failed in $folder (above)" >&2; exit 1; }
    count=$(printf '%s' "$unformatted" | grep -c . || true)
    echo "prettier $("$prettier" --version) in $folder: checked in $(( ($(date +%s%N) - start) / 1000000 )) ms"
    if [ "$count" -gt 0 ]; then
      printf '%s\n' "$unformatted" | sed "s|^|  not formatted: $folder/|" >&2
      echo "error: $count files in $folder are not formatted; tools/format-page.sh formats them" >&2
      status=1
    fi
  else
    "$prettier" --write --log-level warn .
    # One pass does not always reach Prettier's own format (a call chain it breaks up, then joins
    # on the next pass): what still differs is written again.
    for _ in 1 2; do
      mapfile -t again < <("$prettier" --list-different . || true)
      [ ${#again[@]} -gt 0 ] || break
      "$prettier" --write --log-level warn "${again[@]}"
    done
    echo "prettier $("$prettier" --version) in $folder: formatted in $(( ($(date +%s%N) - start) / 1000000 )) ms"
  fi
done
exit "$status"

#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs every test: the native code's format
# and clang-tidy checks (clang-tidy beside the phases after the native tests), native (ctest,
# then again under ASan with UBSan and under ThreadSanitizer), the page's layer check, lint and
# format, page (vitest, also against the cloud stand-in of tests/cloud) and end to end (the real
# program under Xvfb, driven through WebKitWebDriver).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Objects are shared between build folders: paths inside the tree do not change the cache key.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
"$top/tools/setup.sh"
npm ci --prefix tests/e2e --no-audit --no-fund
npm ci --prefix tests/cloud --no-audit --no-fund

# The cloud stand-in serves the page's cloud tests and the end-to-end tests, on the port of the
# test deployment that the test build points at; the trap stops it however the script ends.
standin_folder=$(mktemp -d)
standin_pid=
prefix=
tidy_pid=
stop_standin() {
  if [ -n "$tidy_pid" ]; then
    kill -TERM -- "-$tidy_pid" 2>/dev/null || true
    wait "$tidy_pid" 2>/dev/null || true
    tidy_pid=
  fi
  if [ -n "$standin_pid" ]; then
    kill -TERM "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=
  fi
  rm -rf "$standin_folder"
  if [ -n "$prefix" ]; then rm -rf "$prefix"; fi
}
trap stop_standin EXIT

echo "== format of the native code (clang-format-19)"
tools/format-native.sh --check

echo "== native tests"
ctest --test-dir build --output-on-failure --timeout 120 -j "$(nproc)"

# clang-tidy is the longest check and needs only build/ as it is now. It runs beside the phases
# below at the lowest priority, so it takes only the processor time they leave idle (the
# end-to-end tests spend most of theirs waiting on the program), in a process group of its own
# for the exit trap to stop; its findings are printed, and fail the run, at the end. A new session
# is also a scheduling group of its own where the kernel groups by session (autogroup), and
# groups share the processors equally whatever their processes' nice: the group's own nice is
# lowered too.
echo "== clang-tidy of the native code (clang-tidy-19, over build/'s compile database), beside what follows"
tidy_log="$standin_folder/clang-tidy.log"
setsid sh -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null; exec nice -n 19 tools/tidy-native.sh build' \
  >"$tidy_log" 2>&1 &
tidy_pid=$!

# The secret storage's keyring test against a real Secret Service: gnome-keyring in a private
# D-Bus session, with a login keyring made and unlocked for it in a throw-away home. The test
# fails there, instead of skipping, when no service answers.
echo "== secret storage against gnome-keyring"
keyring_home=$(mktemp -d)
HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" XDG_RUNTIME_DIR="$keyring_home" \
  TESSARO_REQUIRE_SECRET_SERVICE=1 dbus-run-session -- sh -c \
  'printf prueba | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
   ctest --test-dir build --output-on-failure --timeout 120 -R "^SecretKeyring\."'
rm -rf "$keyring_home"

echo "== desktop integration (installed into a scratch prefix, then validated)"
prefix=$(mktemp -d)  # removed by the exit trap, with the stand-in
cmake --install build --prefix "$prefix"
entry=$(echo "$prefix"/share/applications/*.desktop)
desktop-file-validate "$entry"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
test -x "$prefix/bin/$(sed -n 's/^Exec=//p' "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 24 32 48 64 128 256 512; do
  test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
done

# The same tests twice more, with the project's own code instrumented: AddressSanitizer with
# UndefinedBehaviorSanitizer, then ThreadSanitizer (the two cannot share a build). Only the
# test binary is built; whisper.cpp's objects come from the compiler cache of the build above.
for sanitizer in asan:address,undefined tsan:thread; do
  folder="build-${sanitizer%%:*}" checks="${sanitizer#*:}"
  echo "== native tests under -fsanitize=$checks ($folder)"
  cmake -S . -B "$folder" -G Ninja -DTESSARO_SANITIZE="$checks"
  cmake --build "$folder" --target tessaro_tests
  ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
done

echo "== layer check of the page"
npm run --prefix web check:layers

echo "== lint of the page (ESLint 9 with typescript-eslint 8's type-checked rules, over web/ and tests/e2e)"
lint_start=$(date +%s)
npm run --prefix web lint
npm run --prefix tests/e2e lint
echo "ESLint $(web/node_modules/.bin/eslint --version): web/ and tests/e2e in $(( $(date +%s) - lint_start )) s"

echo "== format of the page (Prettier 3, web/ and tests/e2e)"
tools/format-page.sh --check

echo "== page tests"
npm run --prefix web test

echo "== cloud stand-in, and the page's tests against it"
npm test --prefix tests/cloud
standin_state="$standin_folder/state.json"
node tests/cloud/start.mjs --state "$standin_state" >"$standin_folder/log" 2>&1 &
standin_pid=$!
for _ in $(seq 600); do
  [ -f "$standin_state" ] && break
  if ! kill -0 "$standin_pid" 2>/dev/null; then
    cat "$standin_folder/log" >&2
    echo "error: the cloud stand-in did not start" >&2
    exit 1
  fi
  sleep 0.1
done
[ -f "$standin_state" ] || { cat "$standin_folder/log" >&2; echo "error: the cloud stand-in did not start in time" >&2; exit 1; }
TESSARO_CLOUD_STANDIN="$standin_state" npm run --prefix web test:cloud

echo "== test build of the program (dialogs from a script, loopback deployment)"
deployment="$top/tests/fixtures/deployment-loopback.json"
(cd web && TESSARO_DEPLOYMENT="$deployment" npx vite build --outDir "$top/build-test/dist" --emptyOutDir)
cmake -S . -B build-test -G Ninja -DTESSARO_TEST_HOOKS=ON -DTESSARO_TESTS=OFF \
  -DTESSARO_DEPLOYMENT="$deployment" -DTESSARO_DIST="$top/build-test/dist"
cmake --build build-test --target corvela-tessaro

echo "== end-to-end tests"
TESSARO_BINARY="$top/build-test/corvela-tessaro" TESSARO_CLOUD_STANDIN="$standin_state" \
  xvfb-run -a -s "-screen 0 1400x1000x24" npm run --prefix tests/e2e test

echo "== clang-tidy of the native code (started after the native tests)"
tidy_status=0
wait "$tidy_pid" || tidy_status=$?
tidy_pid=
cat "$tidy_log"
[ "$tidy_status" -eq 0 ]

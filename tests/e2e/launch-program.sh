#!/usr/bin/env bash
# Started by WebKitWebDriver in place of the program: runs it, keeps its process id, what it
# prints and its exit code where the tests read them.
# TESSARO_E2E_CPUS, when set, keeps the program (and the web processes it starts) on those CPUs.
pin=()
[ -n "${TESSARO_E2E_CPUS:-}" ] && pin=(taskset -c "$TESSARO_E2E_CPUS")
"${pin[@]}" "${TESSARO_BINARY:?}" "$@" <&0 > "${TESSARO_E2E_STATE:?}/output.log" 2>&1 &
program=$!
echo "$program" > "$TESSARO_E2E_STATE/pid"
wait "$program"
echo $? > "$TESSARO_E2E_STATE/exit-code"

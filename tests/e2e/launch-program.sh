#!/usr/bin/env bash
# Started by WebKitWebDriver in place of the program: runs it, keeps what it prints and its
# exit code where the tests read them.
# TESSARO_E2E_CPUS, when set, keeps the program (and the web processes it starts) on those CPUs.
pin=()
[ -n "${TESSARO_E2E_CPUS:-}" ] && pin=(taskset -c "$TESSARO_E2E_CPUS")
"${pin[@]}" "${TESSARO_BINARY:?}" "$@" > "${TESSARO_E2E_STATE:?}/output.log" 2>&1
echo $? > "$TESSARO_E2E_STATE/exit-code"

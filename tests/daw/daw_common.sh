# Shared by the host tests in tests/daw (sourced, not run): PASS/FAIL counting,
# bounded waits, stopping what was started, a private X server, and at exit a
# summary line, the logs of a failed check and the scratch folder removed.
#
# Before sourcing set: test_name, time_limit (seconds), and shown_logs (the
# scratch folder's log files printed when a check failed). The script makes
# the scratch folder, $work. A script may define before_stopping, run first at
# exit. ZOVRA_DAW_KEEP=1 (or ZOVRA_JALV_KEEP=1) keeps the scratch folder.
export LC_ALL=C  # decimal points in every number read or printed

started=$SECONDS
passed=0
failed=0
pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
# Stops the test: what follows depends on what failed.
abort() {
    fail "$*"
    exit 1
}

# require_tools TOOL:PACKAGE...
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null || abort "${tool%%:*} is not installed (Debian package ${tool#*:})"
    done
}

alive() { kill -0 "$1" 2>/dev/null; }

stop_pid() {
    kill -TERM "$1" 2>/dev/null || return 0
    local t
    for ((t = 0; t < 50; t++)); do
        alive "$1" || { wait "$1" 2>/dev/null; return 0; }
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

pids=()
work=""
cleanup() {
    local status=$? i log
    declare -F before_stopping >/dev/null && before_stopping
    # Newest first: clients leave the servers before the servers stop.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_pid "${pids[i]}"; done
    # What a killed JACK client leaves behind of our own server.
    [ -n "${JACK_DEFAULT_SERVER:-}" ] && rm -f "/dev/shm/jack_sem.0_${JACK_DEFAULT_SERVER}_"*
    if [ "$failed" -gt 0 ] && [ -n "$work" ]; then
        for log in "${shown_logs[@]}"; do
            [ -s "$work/$log" ] && { echo "--- $log (last lines)"; tail -n 15 "$work/$log"; }
        done
    fi
    echo "$test_name: $passed passed, $failed failed ($((SECONDS - started)) s)"
    if [ -n "$work" ]; then
        if [ "${ZOVRA_DAW_KEEP:-${ZOVRA_JALV_KEEP:-0}}" = 1 ]; then echo "scratch folder kept: $work"; else rm -rf "$work"; fi
    fi
    [ "$failed" -eq 0 ] && [ "$status" -eq 0 ] && exit 0
    exit 1
}

# wait_for WHAT SECONDS COMMAND...: polls COMMAND until it succeeds; aborts
# when that takes SECONDS or the whole test would pass its time limit.
wait_for() {
    local what=$1 limit=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || abort "timed out after ${limit} s waiting for $what"
        [ "$((SECONDS - started))" -lt "$time_limit" ] || abort "over the ${time_limit} s limit waiting for $what"
        sleep 0.1
    done
}

trap cleanup EXIT
trap 'abort "interrupted"' INT TERM

# start_xvfb: Xvfb on a free display from :100 up, away from :0, where programs go when
# DISPLAY is unset and would lose their display when this server stops.
# -noreset: the checks' own short connections must not reset the server under jalv.
start_xvfb() {
    local n tries deadline
    for ((n = 100 + $$ % 800, tries = 0; tries < 20; n++, tries++)); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        pids+=("$xvfb_pid")
        deadline=$((SECONDS + 15))
        while alive "$xvfb_pid" && [ "$SECONDS" -lt "$deadline" ]; do
            if DISPLAY=":$n" xwininfo -root >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.2
        done
        stop_pid "$xvfb_pid"  # the display was taken meanwhile, or Xvfb hangs
    done
    return 1
}

# Shared by the jalv tests (sourced, not run): the host tests' harness
# (daw_common.sh), a scratch folder with a copy of the LV2 bundle, and a
# private JACK server.
#
# Before sourcing set: test_name, bundle, time_limit (seconds), and
# shown_logs (the scratch folder's log files printed when a check failed).
# A script may define before_stopping, run first at exit.
. "$(dirname "${BASH_SOURCE[0]}")/daw_common.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zovra-$test_name.XXXXXX")
[ -f "$bundle/manifest.ttl" ] || abort "no LV2 bundle at $bundle"

# A copy of the bundle, so a rebuild during the run does no harm; a private
# HOME keeps the user's LV2 presets and jalv settings out.
mkdir -p "$work/lv2" "$work/home"
cp -r "$bundle" "$work/lv2/" || abort "cannot copy $bundle"

# start_jack: a private JACK server that no other JACK client meets and no
# client starts by itself; -t 5000 lets a client slowed by a busy machine
# catch up rather than be dropped.
start_jack() {
    export JACK_DEFAULT_SERVER="zovra-$test_name-$$"
    export JACK_NO_START_SERVER=1
    jackd -n "$JACK_DEFAULT_SERVER" -t 5000 -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 9>&- &
    pids+=($!)
    jackd_pid=$!
    server_up() { alive "$jackd_pid" || abort "jackd exited"; timeout 5 jack_lsp >/dev/null 2>&1; }
    wait_for "the JACK server" 15 server_up
}


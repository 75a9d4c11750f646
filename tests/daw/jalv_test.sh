#!/usr/bin/env bash
# Host test: ZOVRA Width's LV2 bundle in jalv, driven through jalv's console,
# listened to by jack_probe over a private JACK server.
#
#   tests/daw/jalv_test.sh BUNDLE_DIR PROBE_BINARY
#   e.g. tests/daw/jalv_test.sh "build/ZovraWidth_artefacts/Release/LV2/ZOVRA Width.lv2" build/jack_probe
#
# Needs Debian's jalv, jackd2 and coreutils (stdbuf). PROBE_BINARY is the
# built tests/daw/jack_probe.cpp. Prints PASS/FAIL lines and a closing
# "jalv_test: N passed, M failed"; exit 0 only when nothing failed.
# ZOVRA_JALV_KEEP=1 keeps the scratch folder (logs) and prints where it is.
#
# Checks, with white noise through the plug-in at 48 kHz:
#  - at the defaults the side (L-R) and the mono sum (L+R) come back unchanged;
#  - after each console command in the table below the side follows the
#    width and the mono sum stays unchanged, and `controls` lists the value;
#  - the factory preset "Bass: Mono Low End" puts width back to 100 % (with
#    Low Width 0 %, Bass Mono on) and the side back to about unity;
#  - jalv exits cleanly at the end of its input.
set -uo pipefail

usage() { echo "usage: $0 BUNDLE_DIR PROBE_BINARY" >&2; exit 2; }
[ $# -eq 2 ] || usage
bundle=${1%/}
probe=$2
uri=urn:zovra:width
preset_uri=urn:zovra:width:preset6  # "Bass: Mono Low End"
test_name=jalv_test
time_limit=60                       # seconds for the whole test
shown_logs=(jackd.log jalv.err probe.err)
before_stopping() { exec 9>&- 2>/dev/null; }
source "$(dirname "$0")/jalv_common.sh"

require_tools jackd:jackd2 jack_lsp:jackd2 jalv:jalv stdbuf:coreutils
[ -x "$probe" ] || abort "no executable probe at $probe"

# The console host needs no display; none is given, so nothing here depends on one.
export DISPLAY=:none
start_jack

# jalv's console reads this FIFO; holding it open read-write here means jalv
# neither blocks opening it nor sees an end of input before we close fd 9.
mkfifo "$work/console"
exec 9<>"$work/console"
HOME="$work/home" LV2_PATH="$work/lv2" stdbuf -oL jalv -x -n zwjalv "$uri" \
    <"$work/console" >"$work/jalv.out" 2>"$work/jalv.err" 9>&- &
pids+=($!)
jalv_pid=$!
jalv_ports_up() {
    alive "$jalv_pid" || abort "jalv exited while loading the plug-in"
    timeout 5 jack_lsp 2>/dev/null | grep -qx 'zwjalv:audio_out_2'
}
wait_for "jalv's JACK ports" 30 jalv_ports_up
pass "jalv loaded $uri"

"$probe" -n zwprobe zwjalv:audio_in_1 zwjalv:audio_in_2 zwjalv:audio_out_1 zwjalv:audio_out_2 \
    >"$work/probe.out" 2>"$work/probe.err" 9>&- &
pids+=($!)
probe_pid=$!

# send COMMAND EXPECT: sends a console command and waits for jalv's answer, a
# line matching the extended regex EXPECT printed after it.
send() {
    local from
    from=$(($(wc -l <"$work/jalv.out") + 1))
    printf '%s\n' "$1" >&9
    answered() {
        alive "$jalv_pid" || abort "jalv exited after \"$1\""
        tail -n "+$from" "$work/jalv.out" | grep -Eq "$2"
    }
    wait_for "jalv's answer to \"$1\"" 10 answered "$1" "$2"
}
# The latest value jalv printed for a control.
printed() { grep -Eo "(^|> )$1 = [^ ]+" "$work/jalv.out" | tail -n 1 | sed 's/.* = //'; }

# measure: sets side_* and mono_* (min, max, mean) from the next clean
# windows. The window running when the change landed and the one after it
# (which may hold the 30 ms ramp) are left out, and so is any window with an
# xrun, where JACK may have dropped a period.
skip=2
windows=4
measure() {
    local from
    from=$(($(wc -l <"$work/probe.out") + 1 + skip))
    enough() {
        alive "$probe_pid" || abort "jack_probe exited"
        [ "$(tail -n "+$from" "$work/probe.out" | awk '$8 == 0' | wc -l)" -ge "$windows" ]
    }
    wait_for "$windows clean probe windows" 20 enough
    read -r side_min side_max side_mean mono_min mono_max mono_mean < <(
        tail -n "+$from" "$work/probe.out" | awk -v n="$windows" '
            $8 == 0 && used < n {
                used++; s = $4 + 0; m = $6 + 0
                if (used == 1 || s < smin) smin = s
                if (used == 1 || s > smax) smax = s
                if (used == 1 || m < mmin) mmin = m
                if (used == 1 || m > mmax) mmax = m
                ssum += s; msum += m
                # nan or inf from the plug-in must fail every bound
                if ($4 !~ /^[0-9.]+$/ || $6 !~ /^[0-9.]+$/) bad = 1
            }
            END {
                if (bad) { smin = -1; smax = 1e9; mmin = -1 }
                printf "%.5f %.5f %.5f %.5f %.5f %.5f\n", smin, smax, ssum / n, mmin, mmax, msum / n
            }')
}
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

# check LABEL SIDE_LO SIDE_HI: every measured window's side ratio within
# bounds and its mono ratio within 2 % of unity (the mono sum never changes).
check() {
    local label=$1 lo=$2 hi=$3
    measure
    local summary="side $side_mean ($side_min..$side_max, want $lo..$hi), mono $mono_mean ($mono_min..$mono_max)"
    if within "$side_min" "$lo" "$hi" && within "$side_max" "$lo" "$hi" &&
        within "$mono_min" 0.98 1.02 && within "$mono_max" 0.98 1.02; then
        pass "$label: $summary"
    else
        fail "$label: $summary"
    fi
}

# check_control SYMBOL VALUE: `controls` lists the control at VALUE.
check_control() {
    send controls "(^|> )compare = "
    local shown
    shown=$(printed "$1")
    if awk -v a="$shown" -v b="$2" 'BEGIN { exit !(a == b || (a ~ /nan/ && b ~ /nan/)) }'; then
        pass "controls lists $1 = $shown"
    else
        fail "controls lists $1 = ${shown:-nothing}, want $2"
    fi
}

probe_started() { alive "$probe_pid" || abort "jack_probe exited"; [ -s "$work/probe.out" ]; }
wait_for "the probe's first windows" 10 probe_started
check_control width 100
check "defaults" 0.97 1.03

# The width a console command leaves and the side ratio it must give.
# Out-of-range values come from hosts that do not clamp (jalv does not): the
# plug-in must hold width within 0..200 % and keep its output finite.
while read -r value lo hi command; do
    send "$command" "(^|> )[a-z_]+ = "
    check_control width "$value"
    check "$command" "$lo" "$hi"
done <<'EOF'
150  1.455  1.545  set width 150
0    0      0.01   set width 0
200  1.94   2.06   set 4 200
900  1.94   2.06   set width 900
-50  0      0.01   set width -50
nan  0      2.06   set width nan
EOF

# jalv 1.6.6 applies `preset URI` only to presets whose data it has loaded,
# which `presets` does: without it the preset is silently ignored.
send presets "$preset_uri "
send "preset $preset_uri" "(^|> )compare = "
for expected in width=100 low_width=0 bass_mono=1; do
    check_control "${expected%=*}" "${expected#*=}"
done
# White noise has under 1 % of its power below the crossovers, so the bass
# settings move the broadband side ratio by well under 3 %.
check "preset Bass: Mono Low End" 0.97 1.03

# End of input is how a console host is closed: jalv must leave on its own.
stop_pid "$probe_pid"
exec 9>&-
asked=$EPOCHREALTIME
deadline=$((SECONDS + 10))
while alive "$jalv_pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
if alive "$jalv_pid"; then
    fail "jalv still running 10 s after the end of its input"
else
    wait "$jalv_pid"
    status=$?
    took=$(awk -v a="$asked" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    if [ "$status" -eq 0 ]; then
        pass "jalv exited cleanly ${took} s after the end of its input"
    else
        fail "jalv exited with status $status ${took} s after the end of its input"
    fi
fi

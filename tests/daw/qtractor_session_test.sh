#!/usr/bin/env bash
# Real-DAW test: ZOVRA Width in Qtractor, headless (Xvfb, JACK's dummy backend).
#
#   tests/daw/qtractor_session_test.sh FORMAT BUNDLE BUILD_DIR
#     FORMAT     lv2, vst3 or clap (the session template tests/daw/qtractor_FORMAT.qtr)
#     BUNDLE     the built "ZOVRA Width.lv2", "ZOVRA Width.vst3" or "ZOVRA Width.clap"
#     BUILD_DIR  holds zovra-width (the reference renderer), libzovra_alsa_seq_stub.so
#                and x_error_watch (cmake/DawTests.cmake)
#   e.g. tests/daw/qtractor_session_test.sh lv2 "build/ZovraWidth_artefacts/Release/LV2/ZOVRA Width.lv2" build
#
# Needs Debian's qtractor, jackd2, jack-capture, xvfb, x11-utils, xdotool and
# python3. Prints PASS/FAIL lines and "qtractor_session_test [FORMAT]: N passed,
# M failed"; exit 0 only when nothing failed. When this Qtractor cannot load the
# format at all (Debian 12's is built without VST3) it prints one line starting
# with SKIP and exits 0. ZOVRA_DAW_KEEP=1 keeps
# the scratch folder (logs, session, WAVs) and prints where it is.
#
# Checks, at 48 kHz with JACK in synchronous mode (no cycle is dropped, so the
# recording is exact):
#  - Qtractor opens the session (one stereo audio track, one clip, our plug-in
#    at settings away from the defaults) with the plug-in found and active.
#  - The clip played from 0 and recorded from Qtractor's master bus with
#    jack_capture matches `zovra-width render` of the same clip at the same
#    settings to one float step (in practice bit for bit): the clip, track and
#    master bus are at unity gain and centre pan, Qtractor's pan law leaves a
#    centred stereo track alone, and Qtractor's ramp over a clip's last block
#    falls on the clip's trailing silence.
#  - A double click on the plug-in in the track list opens our editor, embedded
#    in Qtractor's window; with it open the transport plays for a second; no X
#    client gets an X error meanwhile (recorded by the server's RECORD
#    extension, so errors on the plug-in's own display connection count), and
#    Qtractor prints none.
# Qtractor runs with a private HOME, configuration and X server, on copies of
# the bundle and the CLI, so the user's settings and plug-in folders are never
# touched and a rebuild during the run does no harm. On a machine without the
# ALSA sequencer Qtractor will not start its engine; the preloaded stand-in
# answers the few calls it makes.
set -uo pipefail

usage() { echo "usage: $0 lv2|vst3|clap BUNDLE BUILD_DIR" >&2; exit 2; }
[ $# -eq 3 ] || usage
format=$1
case "$format" in lv2|vst3|clap) ;; *) usage ;; esac
bundle=$(realpath -m "$2")
build=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
test_name="qtractor_session_test [$format]"
time_limit=150

shown_logs=(qtractor.err jackd.log capture.log xerrors.log)
. "$here/daw_common.sh"

# At exit the JACK server goes first: Qtractor may be asking whether to save
# the session (a CLAP's restored state marks it changed) and only a kill ends
# it then, after which a synchronous server would hang on the dead client and
# be killed too, leaving its slot in JACK's registry taken; eight such and no
# server starts on this machine any more.
before_stopping() { [ -n "${jackd_pid:-}" ] && stop_pid "$jackd_pid"; }

# wait_for_quietly SECONDS COMMAND...: polls COMMAND until it succeeds or
# SECONDS pass; fails then.
wait_for_quietly() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

require_tools qtractor:qtractor jackd:jackd2 jack_lsp:jackd2 jack_transport:jackd2 jack_capture:jack-capture \
              Xvfb:xvfb xwininfo:x11-utils xdotool:xdotool python3:python3
for file in "$build/zovra-width" "$build/libzovra_alsa_seq_stub.so" "$build/x_error_watch"; do
    [ -e "$file" ] || abort "no $file (build the targets zovra-width, zovra_alsa_seq_stub and x_error_watch)"
done
[ -e "$bundle" ] || abort "no plug-in at $bundle"
qtractor_bin=$(command -v qtractor)
if [ "$format" = vst3 ] && ! grep -aq qtractorVst3Plugin "$qtractor_bin"; then
    echo "SKIP this Qtractor ($qtractor_bin) is built without VST3 support"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zovra-qtractor-$format.XXXXXX")
home=$work/home
mkdir -p "$home/.config/rncbc.org" "$home/run" "$work/plugins"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
# Our copy on the format's own path alone; the other formats' paths empty.
mkdir -p "$work/none"
unset LADSPA_PATH DSSI_PATH VST_PATH LXVST_PATH
export LV2_PATH=$work/none VST3_PATH=$work/none CLAP_PATH=$work/none
case "$format" in
    lv2) LV2_PATH=$work/plugins ;;
    vst3) VST3_PATH=$work/plugins ;;
    clap) CLAP_PATH=$work/plugins ;;
esac
cp -r "$bundle" "$work/plugins/" || abort "cannot copy $bundle"
plugin="$work/plugins/$(basename "$bundle")"
cp "$build/zovra-width" "$work/zovra-width"

# Only our plug-in on Qtractor's paths; its messages go to stderr, not its
# window; nothing saved behind our back; the master bus connected by us alone.
cat > "$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<EOF
[AutoSave]
Enabled=false

[Options]
Display\\StdoutCapture=false
Display\\ConfirmRemove=false
Audio\\MasterAutoConnect=false
Audio\\Metronome=false
Transport\\Metronome=false

[Plugins]
Lv2Paths=$LV2_PATH
Vst3Paths=$VST3_PATH
ClapPaths=$CLAP_PATH
DummyPluginScan=false
EOF

session=$work/zovra-$format.qtr
python3 "$here/qtractor_check.py" prepare "$here/qtractor_$format.qtr" "$session" "$work" "$plugin" \
    "$work/zovra-width" > "$work/settings.txt" || abort "cannot prepare the session: $(tail -n 1 "$work/settings.txt")"
mapfile -t settings < <(tr ' ' '\n' < "$work/settings.txt")
"$work/zovra-width" render "$work/input.wav" "$work/cli.wav" "${settings[@]}" > "$work/cli.log" 2>&1 \
    || abort "CLI render failed: $(tail -n 1 "$work/cli.log")"
echo "settings: $(sed 's/--set //' "$work/settings.txt" | tr '\n' ' ')"

start_xvfb || abort "no X server would start"

# A private JACK server in synchronous mode: every client finishes every cycle,
# however late, so nothing is dropped from the recording.
export JACK_DEFAULT_SERVER="zovra-qtractor-$format-$$" JACK_NO_START_SERVER=1
jackd -S -n "$JACK_DEFAULT_SERVER" -t 5000 -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
jackd_pid=$!
server_up() { alive "$jackd_pid" || abort "jackd exited"; timeout 5 jack_lsp >/dev/null 2>&1; }
wait_for "the JACK server" 15 server_up

(cd "$work" && exec env LD_PRELOAD="$build/libzovra_alsa_seq_stub.so" qtractor "$session") \
    >"$work/qtractor.out" 2>"$work/qtractor.err" &
pids+=($!)
qtractor_pid=$!
qtractor_up() {
    alive "$qtractor_pid" || abort "Qtractor exited while opening the session"
    timeout 5 jack_lsp 2>/dev/null | grep -qx 'Qtractor:Master/out_2' &&
        xdotool search --name "zovra-$format.qtr" >/dev/null 2>&1
}
wait_for "Qtractor's session and master bus" 40 qtractor_up
sleep 1
if grep -q 'plugin not found' "$work/qtractor.err"; then
    fail "Qtractor did not find the plug-in: $(grep -m1 'plugin not found' "$work/qtractor.err")"
    exit 1
fi
pass "Qtractor opened the session with the plug-in"

# Play the session from 0 into jack_capture (from before the transport rolls
# until well after the clip), then find the clip by its first sound.
transport() { timeout 5 jack_transport <<<"$1" >/dev/null 2>&1; }
transport stop
transport "locate 0"
sleep 1
# The clip starts 0.1 s in and lasts 1.8 s; the rest is room for the start.
seconds=3.5
jack_capture -dc -b FLOAT -d "$seconds" --port Qtractor:Master/out_1 --port Qtractor:Master/out_2 \
    "$work/recording.wav" >"$work/capture.log" 2>&1 &
pids+=($!)
capture_pid=$!
capturing() { timeout 5 jack_lsp 2>/dev/null | grep -q '^jack_capture.*:in'; }
wait_for "jack_capture's ports" 10 capturing
sleep 0.3
transport play
capture_done() { ! alive "$capture_pid"; }
wait_for "the recording" 20 capture_done
transport stop
if python3 "$here/qtractor_check.py" verify "$work/input.wav" "$work/cli.wav" "$work/recording.wav" \
        >"$work/verify.log" 2>&1; then
    pass "Qtractor's recording matches the CLI render: $(tail -n 1 "$work/verify.log")"
else
    grep -v '^FAIL: ' "$work/verify.log" | sed 's/^/    /'
    fail "$(grep -m1 '^FAIL: ' "$work/verify.log" | cut -c7- || tail -n 1 "$work/verify.log")"
fi

# The editor, opened as a user would: a double click on the plug-in's slot in
# the track list (the first slot of the first track, in the window as Qtractor
# lays it out at this size without saved settings).
"$build/x_error_watch" >"$work/xerrors.log" 2>&1 &
pids+=($!)
watch_pid=$!
watching() { alive "$watch_pid" || abort "x_error_watch exited: $(tail -n 1 "$work/xerrors.log")"; grep -qs '^ready' "$work/xerrors.log"; }
wait_for "the X error watcher" 10 watching
main_window=$(xdotool search --name "zovra-$format.qtr" | head -n 1)
xdotool mousemove --window "$main_window" 184 179 click --repeat 2 --delay 80 1
# Polled with xdotool: xwininfo's walk of the tree draws X errors of its own.
editor_open() { xdotool search --name '^ZOVRA Width - Width' >/dev/null 2>&1; }
if ! wait_for_quietly 20 editor_open; then
    command -v import >/dev/null && import -window root "$work/qtractor.png" 2>/dev/null
    abort "our editor did not open in Qtractor after a double click on its slot (see qtractor.png)"
fi
editor=$(xdotool search --name '^ZOVRA Width - Width' | head -n 1)
transport "locate 0"
transport play
sleep 1
transport stop
sleep 1
kill -TERM "$watch_pid"
watch_done() { ! alive "$watch_pid"; }
wait_for "the X error watcher's count" 10 watch_done
x_errors=$(grep -c '^X error' "$work/xerrors.log")
qt_errors=$(grep -c -i -E 'X Error|XCB error|BadWindow|BadMatch|BadDrawable|BadAccess' "$work/qtractor.err")
# Ours is the largest window inside Qtractor's editor window.
size=$(xwininfo -id "$editor" -tree | grep -E '^ +0x' | grep -oE '[0-9]+x[0-9]+\+' | tr -d + |
    awk -Fx '$1 * $2 > best { best = $1 * $2; s = $0 } END { print s }')
if [ -z "$size" ]; then
    fail "Qtractor's editor window holds no window of ours"
elif [ "$x_errors" -gt 0 ] || [ "$qt_errors" -gt 0 ]; then
    grep '^X error' "$work/xerrors.log" | head -n 5 | sed 's/^/    /'
    fail "our editor opened in Qtractor (${size}) with $x_errors X error(s) sent, $qt_errors printed by Qtractor"
else
    pass "our editor opened in Qtractor (${size}), played a second, no X error"
fi

#!/usr/bin/env bash
# Host test: a click in ZOVRA Width's editor inside jalv.gtk3 must leave the
# host's keys to the host. On a private Xvfb and a private JACK server.
#
#   tests/daw/jalv_keys_test.sh BUNDLE_DIR
#   e.g. tests/daw/jalv_keys_test.sh "build/ZovraWidth_artefacts/Release/LV2/ZOVRA Width.lv2"
#
# Needs Debian's jalv, jackd2, xvfb, x11-utils (xwininfo) and xdotool. Prints
# PASS/FAIL lines and a closing "jalv_keys_test: N passed, M failed"; exit 0
# only when nothing failed. ZOVRA_JALV_KEEP=1 keeps the scratch folder (logs).
#
# Each run starts jalv.gtk3 afresh, gives its window the keyboard as a window
# manager does, puts the pointer over the editor and presses Ctrl+Q, jalv's
# Quit: jalv must be gone within a few seconds.
#  - with no click first (the keys reach jalv at all);
#  - after one left click on the panel's background, on the Width knob and on
#    the BASS MONO lamp. Each line says which window held the X focus after
#    the click.
set -uo pipefail

usage() { echo "usage: $0 BUNDLE_DIR" >&2; exit 2; }
[ $# -eq 1 ] || usage
bundle=${1%/}
uri=urn:zovra:width
title="ZOVRA Width"  # jalv names its window after the plug-in
editor_size=1252x600 # the panel at 100 %: the click positions below are its own coordinates
quit_within=5        # seconds
test_name=jalv_keys_test
time_limit=180
shown_logs=(xvfb.log jackd.log jalv.err)
source "$(dirname "$0")/jalv_common.sh"

require_tools jackd:jackd2 jack_lsp:jackd2 jalv.gtk3:jalv Xvfb:xvfb xwininfo:x11-utils xdotool:xdotool
start_xvfb || abort "cannot start Xvfb on a free display"
export DISPLAY
start_jack
# A zoom remembered by the user would move every control.
export XDG_CONFIG_HOME="$work/home/.config"

# editor_mapped: jalv's top-level window and, nested in it, the editor's own
# window (the deepest of the editor's size, listed last); sets top_id and editor_id.
editor_mapped() {
    alive "$jalv_pid" || abort "jalv.gtk3 exited while opening the plug-in"
    top_id=$(xwininfo -root -children 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
    [ -n "$top_id" ] || return 1
    editor_id=$(xwininfo -id "$top_id" -tree 2>/dev/null | awk -v s="$editor_size" '
        $1 ~ /^0x/ && $1 != top { for (i = 2; i <= NF; i++) if (index($i, s "+") == 1) id = $1 }
        END { print id }' top="$top_id")
    [ -n "$editor_id" ] && xwininfo -id "$editor_id" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# start_jalv: a fresh jalv.gtk3 showing the editor; sets jalv_pid, top_id,
# editor_id, the editor's screen origin (editor_x, editor_y) and focus_id.
runs=0
start_jalv() {
    runs=$((runs + 1))
    HOME="$work/home" LV2_PATH="$work/lv2" NO_AT_BRIDGE=1 \
        jalv.gtk3 -x --jack-name="zwkeys$runs" "$uri" </dev/null >>"$work/jalv.out" 2>>"$work/jalv.err" &
    pids+=($!)
    jalv_pid=$!
    wait_for "jalv's window with a $editor_size editor in it" 30 editor_mapped
    read -r editor_x editor_y < <(xwininfo -id "$editor_id" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF } END { print x, y }')
    # A window manager hands GTK the focus (WM_TAKE_FOCUS) and GTK keeps it on
    # the top-level's own input-only 1x1 window; with no window manager here,
    # that is where the focus goes.
    focus_id=$(xwininfo -id "$top_id" -children | awk '$1 ~ /^0x/ && / 1x1\+-1\+-1/ { print $1; exit }')
    [ -n "$focus_id" ] || abort "no focus window in jalv's top-level $top_id"
}

# focus_name: which window holds the X focus now.
focus_name() {
    local id
    id=$(xdotool getwindowfocus -f 2>/dev/null) || { echo "none (pointer root)"; return; }
    id=$(printf '0x%x' "$id")
    case $id in
        "$focus_id") echo "$id, jalv's own focus window" ;;
        "$editor_id") echo "$id, the plug-in's window" ;;
        "$top_id") echo "$id, jalv's top-level window" ;;
        *) echo "$id" ;;
    esac
}

# try LABEL X Y CLICK: in a fresh jalv, the pointer to (X, Y) on the panel,
# jalv focused, one left click there when CLICK is 1, then Ctrl+Q.
try() {
    local label=$1 x=$2 y=$3 click=$4 focus="" deadline asked took
    start_jalv
    xdotool mousemove --sync $((editor_x + x)) $((editor_y + y)) || abort "cannot move the pointer"
    timeout 5 xdotool windowfocus --sync "$focus_id" || abort "cannot focus jalv's window"
    if [ "$click" = 1 ]; then
        xdotool click 1
        # The plug-in answers the click (and takes the focus, if it does) as its
        # event loop comes round: well within this.
        sleep 1
        focus=" (X focus after the click: $(focus_name))"
    fi
    xdotool key ctrl+q
    asked=$EPOCHREALTIME
    deadline=$((SECONDS + quit_within))
    while alive "$jalv_pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if alive "$jalv_pid"; then
        fail "$label: jalv.gtk3 still running $quit_within s after Ctrl+Q$focus"
        stop_pid "$jalv_pid"
    else
        wait "$jalv_pid"
        local status=$?
        took=$(awk -v a="$asked" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
        if [ "$status" -eq 0 ]; then
            pass "$label: Ctrl+Q quit jalv.gtk3 in $took s$focus"
        else
            fail "$label: jalv.gtk3 exited with status $status $took s after Ctrl+Q$focus"
        fi
    fi
}

# Panel coordinates at 100 %: the margin left of the image section, the middle
# of the Width knob's dial, and the middle of the BASS MONO lamp button.
try "no click" 30 300 0
[ "$failed" -eq 0 ] || abort "Ctrl+Q does not reach jalv even without a click; nothing below would mean anything"
while read -r x y label; do
    try "a click on $label" "$x" "$y" 1
done <<'EOF2'
30  300 the panel's background
633 223 the Width knob
623 556 the BASS MONO lamp
EOF2

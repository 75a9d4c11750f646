#!/usr/bin/env bash
# Host test: ZOVRA Width's own editor (its X11 UI) opened by jalv.gtk3 on a
# private Xvfb and a private JACK server; saves a picture of jalv's window.
#
#   tests/daw/jalv_editor_shot.sh BUNDLE_DIR OUT_PNG
#   e.g. tests/daw/jalv_editor_shot.sh "build/ZovraWidth_artefacts/Release/LV2/ZOVRA Width.lv2" docs/lv2-jalv.png
#
# Needs Debian's jalv, jackd2, xvfb, x11-utils (xwininfo) and imagemagick
# (import, identify). Prints PASS/FAIL lines and a closing
# "jalv_editor_shot: N passed, M failed"; exit 0 only when nothing failed.
# ZOVRA_JALV_KEEP=1 keeps the scratch folder (logs, whole screen) and prints where it is.
#
# Checks:
#  - jalv's window holds, as a window of its own nested in it, the editor at
#    its size (1252x600), mapped and viewable: jalv's generic controls, shown
#    when a plug-in UI cannot be loaded, have no such window;
#  - the editor's pixels are a painted picture (thousands of colours), not an
#    empty, black or single-colour window;
#  - jalv.gtk3 exits cleanly within 10 s of SIGTERM.
set -uo pipefail

usage() { echo "usage: $0 BUNDLE_DIR OUT_PNG" >&2; exit 2; }
[ $# -eq 2 ] || usage
bundle=${1%/}
out=$2
uri=urn:zovra:width
title="ZOVRA Width"      # jalv names its window after the plug-in
editor_size=1252x600
min_colours=2000         # the editor shows thousands; a blank or generic window a few hundred at most
test_name=jalv_editor_shot
time_limit=60
shown_logs=(xvfb.log jackd.log jalv.err)
before_stopping() {
    if [ "${ZOVRA_JALV_KEEP:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        import -window root "$work/screen.png" 2>/dev/null
    fi
}
source "$(dirname "$0")/jalv_common.sh"

require_tools jackd:jackd2 jack_lsp:jackd2 jalv.gtk3:jalv Xvfb:xvfb xwininfo:x11-utils import:imagemagick \
    identify:imagemagick
mkdir -p "$(dirname "$out")" || abort "cannot make the folder for $out"

start_xvfb || abort "cannot start Xvfb on a free display"
export DISPLAY

start_jack

# NO_AT_BRIDGE: no accessibility bus to wait for on a bare X server.
HOME="$work/home" LV2_PATH="$work/lv2" NO_AT_BRIDGE=1 \
    jalv.gtk3 -x --jack-name=zwshot "$uri" </dev/null >"$work/jalv.out" 2>"$work/jalv.err" &
pids+=($!)
jalv_pid=$!

# editor_mapped: finds jalv's top-level window and, nested in it, a viewable
# window of the editor's size; sets top_id and editor_id.
editor_mapped() {
    alive "$jalv_pid" || abort "jalv.gtk3 exited while opening the plug-in"
    top_id=$(xwininfo -root -children 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
    [ -n "$top_id" ] || return 1
    # jalv's socket takes the size the plug-in asks for: the plug-in's own
    # window is the deepest of that size, listed last.
    editor_id=$(xwininfo -id "$top_id" -tree 2>/dev/null | awk -v s="$editor_size" '
        $1 ~ /^0x/ && $1 != top { for (i = 2; i <= NF; i++) if (index($i, s "+") == 1) id = $1 }
        END { print id }' top="$top_id")
    [ -n "$editor_id" ] && xwininfo -id "$editor_id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
wait_for "jalv's window with a $editor_size editor in it" 30 editor_mapped
pass "jalv.gtk3 shows a $editor_size window ($editor_id) inside its window ($top_id)"

# geometry ID: WIDTHxHEIGHT+X+Y of a window on the screen.
geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}
# The editor paints after it is mapped: the picture counts once it shows enough colours.
colours=0
painted() {
    import -window root -crop "$(geometry "$editor_id")" +repage "$work/editor.png" 2>/dev/null || return 1
    read -r colours deviation < <(identify -format '%k %[fx:standard_deviation]\n' "$work/editor.png" 2>/dev/null)
    [ "${colours:-0}" -ge "$min_colours" ] && awk -v d="${deviation:-0}" 'BEGIN { exit !(d > 0.02) }'
}
deadline=$((SECONDS + 20))
until painted || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.5; done
if painted; then
    pass "the editor is painted ($colours colours, standard deviation $deviation)"
    top_geometry=$(geometry "$top_id")
    if import -window root -crop "$top_geometry" +repage "$work/jalv.png" && cp "$work/jalv.png" "$out"; then
        pass "saved jalv's window ($top_geometry) as $out"
    else
        fail "cannot save jalv's window ($top_geometry) as $out"
    fi
else
    # OUT_PNG keeps its last good picture; the scratch folder has this one.
    fail "the editor shows $colours colours (standard deviation ${deviation:-?}), want at least $min_colours"
fi

# A host closing must not hang on the plug-in's editor.
kill -TERM "$jalv_pid"
asked=$EPOCHREALTIME
deadline=$((SECONDS + 10))
while alive "$jalv_pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
if alive "$jalv_pid"; then
    fail "jalv.gtk3 still running 10 s after SIGTERM"
else
    wait "$jalv_pid"
    status=$?
    took=$(awk -v a="$asked" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    if [ "$status" -eq 0 ]; then
        pass "jalv.gtk3 exited cleanly ${took} s after SIGTERM"
    else
        fail "jalv.gtk3 exited with status $status ${took} s after SIGTERM"
    fi
fi

#!/usr/bin/env bash
# CPU the Standalone app uses with its window open and no audio, as a user
# would see it: the process's CPU time over 10 s on a virtual display, after
# 5 s to open. ./benches/standalone_idle.sh [ZOOM_PERCENT]
# A virtual display without a window manager always runs at 1x, so 200 % zoom
# stands in for a 2x display: the same physical pixels, drawn the same way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="${ZOVRA_BUILD_DIR:-$root/build}/ZovraWidth_artefacts/Release/Standalone/ZOVRA Width"
zoom="${1:-100}"

# A settings folder of its own, so the user's remembered zoom is left alone.
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/zovra-width"
echo "zoom=$zoom" > "$config/zovra-width/editor.conf"

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 2800x1600x24" bash -c '
    "$2" >/dev/null 2>&1 &
    app=$!
    sleep 5
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$app/stat"; }
    before=$(ticks)
    sleep 10
    after=$(ticks)
    kill $app
    hz=$(getconf CLK_TCK)
    echo "zoom $1 %: $(( (after - before) * 1000 / hz )) ms of CPU in 10 s ($(awk "BEGIN { printf \"%.1f\", ($after - $before) * 100 / $hz / 10 }") % of a core)"
' _ "$zoom" "$app"

#!/usr/bin/env bash
# CPU the Standalone app uses with its window open and no audio, as a user
# would see it: the process's CPU time over 10 s on a virtual display, after
# 5 s to open. ./benches/standalone_idle.sh [DISPLAY_SCALE (1 or 2)] [ZOOM_PERCENT]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="${ZOVRA_BUILD_DIR:-$root/build}/ZovraWidth_artefacts/Release/Standalone/ZOVRA Width"
scale="${1:-1}"
zoom="${2:-100}"

# A settings folder of its own, so the user's remembered zoom is left alone.
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/zovra-width"
echo "zoom=$zoom" > "$config/zovra-width/editor.conf"

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 2800x1600x24 -dpi $((96 * scale))" bash -c '
    "$2" >/dev/null 2>&1 &
    app=$!
    sleep 5
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$app/stat"; }
    before=$(ticks)
    sleep 10
    after=$(ticks)
    kill $app
    hz=$(getconf CLK_TCK)
    echo "display scale $1: $(( (after - before) * 1000 / hz )) ms of CPU in 10 s ($(awk "BEGIN { printf \"%.1f\", ($after - $before) * 100 / $hz / 10 }") % of a core)"
' _ "$scale" "$app"

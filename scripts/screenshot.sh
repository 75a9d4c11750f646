#!/usr/bin/env bash
# Screenshot of the Standalone app on a virtual X display: ./scripts/screenshot.sh OUT.png
# Needs a built app (scripts/build.sh) and ImageMagick's import.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/docs/screenshot.png}")"
app="${ZOVRA_BUILD_DIR:-$root/build}/ZovraWidth_artefacts/Release/Standalone/ZOVRA Width"

xvfb-run -a -s "-screen 0 1400x800x24" bash -c '
    "$1" >/dev/null 2>&1 &
    app=$!
    sleep 8
    import -window root "$2.full.png"
    kill $app' _ "$app" "$out"

# Without a window manager the window sits centred on the black screen: crop to it.
convert "$out.full.png" -bordercolor black -border 1 -trim +repage "$out"
rm -f "$out.full.png"
echo "$out"

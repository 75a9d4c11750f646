#!/usr/bin/env bash
# Builds VST3, LV2 and Standalone and installs them where hosts look:
# ~/.vst3, ~/.lv2 and ~/.local/bin.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"

"$root/scripts/configure.sh"
cmake --build "$build" --target install-plugins

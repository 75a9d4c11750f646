#!/usr/bin/env bash
# Builds VST3, LV2 and Standalone and installs them where hosts look:
# ~/.vst3, ~/.lv2 and ~/.local/bin.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"
. "$root/scripts/lib/stages.sh"

stage "configure (release)" "$root/scripts/configure.sh"
stage "build and install plug-ins" cmake --build "$build" --target install-plugins

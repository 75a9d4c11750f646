#!/usr/bin/env bash
# lv2lint, the LV2 community's checker, on one bundle seen alone: warnings and
# notes fail, apart from the tests whitelisted below (the README says why).
# usage: scripts/lv2lint.sh BUNDLE_FOLDER
# Needs lv2lint on PATH or named in ZOVRA_LV2LINT; without it, one line says the
# check was skipped and the script succeeds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/lib/validators.sh"
bundle="$1"

if [ -z "$zovra_lv2lint" ]; then
    echo "lv2lint skipped: not installed (put it on PATH or name it in ZOVRA_LV2LINT)"
    exit 0
fi

whitelist=(
    -t 'Plugin Is Live'      # no real-time dependency such as a socket: its output may be cached or rendered offline
    -t 'Plugin Linking'      # FreeType, fontconfig, libpng, libjpeg and zlib draw the editor; Debian ships them
    -t 'Port Units'          # the four switches are on/off: no unit applies
    -t 'Port Group'          # the latency report belongs to no group; every control is in its section's group
    -t 'UI Instance Access'  # the window is the processor's own editor; hosts without it show their own controls
    -t 'UI Mixed DSP/UI'     # the editor works on the instance itself, so it lives in the plug-in's binary
)
# The bundle is seen alone (--bundle) and the plug-in runs with an empty HOME, so
# nothing the user installed or saved takes part.
home=$(mktemp -d /tmp/zovra-lv2lint-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
# lv2lint still prints whitelisted findings (as SKIP); they are left out so what fails stands out.
HOME="$home" "$zovra_lv2lint" --bundle "$bundle" -E warn -E note "${whitelist[@]}" urn:zovra:width 2>&1 \
    | awk '/^ *\[[A-Z]+\]/ { skip = /\[SKIP\]/ } /^[^ ]|^ [^ ]|^  [^ ]/ { skip = 0 } !skip'

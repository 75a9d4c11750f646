#!/usr/bin/env bash
# Real-DAW test: ZOVRA Width inside Ardour 7's headless Lua session tool.
#
#   tests/daw/ardour_session_test.sh FORMAT BUNDLE CLI
#     FORMAT  vst3 or lv2
#     BUNDLE  the built "ZOVRA Width.vst3" or "ZOVRA Width.lv2" folder
#     CLI     the built zovra-width tool, the reference renderer
#   e.g. tests/daw/ardour_session_test.sh vst3 "build/ZovraWidth_artefacts/Release/VST3/ZOVRA Width.vst3" build/zovra-width
#
# Needs Debian's ardour (ardour7-lua) and python3. Exit 0 = pass; otherwise
# the last line says why. ZOVRA_DAW_KEEP=1 keeps the scratch folder (logs,
# session, WAVs) and prints where it is.
#
# What it checks, on a fresh 48 kHz session with the dummy backend:
#  - Ardour loads the plug-in on a stereo track and lists the factory presets.
#  - Through the host: Width 60 %, then the preset "Bass: Mono Low End" (which
#    must put Width back to 100 %), then Width 150 % - Width goes after the
#    preset because the preset resets it. The session saves, closes and
#    reopens with these settings. Both formats must show all 14 as ordinary
#    plug-in parameters and read back Width 150 %, Low Width 0 %, Bass Mono
#    on, Bass Mono Freq 150 Hz and the rest at defaults after each step.
#  - A known stereo signal (a recorded take whose audio is then replaced),
#    played through the reopened session and exported as float WAV (no
#    dither, no normalising, region fades off, unity fader, centred panners;
#    half a second of silence first, past Ardour's declick of the roll),
#    matches `CLI render --preset "Bass: Mono Low End" --set width=150` of the
#    same signal to one float step after aligning any offset, and its mono
#    sum L+R equals the input's.
#  - Host automation, in the reopened session: Ardour plays Width 150 % with a
#    5 ms ramp to 50 % in the middle of the take into a second export. Up to
#    a block before the ramp (VST3 starts the change with the block holding
#    the ramp) it matches the Width-150 render; from 100 ms after the ramp
#    (room for the 30 ms smoothing and the filters' memory of the old width)
#    it matches `--set width=50` to one float step; L+R equals the input's
#    throughout. Where the change lands and settles is printed.
#  - ardour7-lua must not crash or hang (180 s per stage).
# Ardour runs with a private HOME and XDG folders in the scratch folder, on
# copies of the bundle and the CLI, so the user's Ardour settings and plug-in
# folders are never touched and a rebuild during the run does no harm.
set -euo pipefail

usage() { echo "usage: $0 vst3|lv2 BUNDLE CLI" >&2; exit 2; }
[ $# -eq 3 ] || usage
format=$1
bundle=${2%/}
cli=$3
case "$format" in vst3|lv2) ;; *) usage ;; esac

here=$(cd "$(dirname "$0")" && pwd)
started=$(date +%s.%N)

fail() { echo "ardour_session_test [$format] FAIL: $*"; exit 1; }

command -v ardour7-lua >/dev/null || fail "ardour7-lua is not installed (Debian package ardour)"
command -v python3 >/dev/null || fail "python3 is not installed"
[ -d "$bundle" ] || fail "no plug-in bundle at $bundle"
[ -x "$cli" ] || fail "no executable CLI at $cli"

work=$(mktemp -d "${TMPDIR:-/tmp}/zovra-daw-$format.XXXXXX")
cleanup() {
    if [ "${ZOVRA_DAW_KEEP:-0}" = 1 ]; then echo "scratch folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

home=$work/home
mkdir -p "$home/.config/ardour7/export" "$home/.cache" "$home/.local/share" \
         "$work/vst3" "$work/lv2" "$work/ladspa" "$work/export"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
# Only the plug-in under test: no system LV2/LADSPA, no VST3 beyond our copy.
export LV2_PATH=$work/lv2 LADSPA_PATH=$work/ladspa
unset VST3_PATH

cat > "$XDG_CONFIG_HOME/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$work/vst3"/>
  </Config>
</Ardour>
EOF

# Float WAV at the session rate, no dither, no normalising, no tags.
export_preset=7a3e51d0-2b64-4c0e-9a31-5d0c2f1e7b02
# Ardour's own element name for an export format, spelled as its files have it.
format_element="ExportFormat""Spec""ification"
cat > "$XDG_CONFIG_HOME/ardour7/export/zovra-test.format" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<$format_element name="ZOVRA test float WAV" id="7a3e51d0-2b64-4c0e-9a31-5d0c2f1e7b01" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="1"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</$format_element>
EOF
cat > "$XDG_CONFIG_HOME/ardour7/export/zovra-test.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset" name="ZOVRA test float WAV">
  <ExportFormat id="7a3e51d0-2b64-4c0e-9a31-5d0c2f1e7b01"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

# Private copies: the build folder may be rebuilt while this runs.
copy=$work/$format/$(basename "$bundle")
cp -r "$bundle" "$copy"
cp "$cli" "$work/zovra-width"
cli=$work/zovra-width
if [ "$format" = vst3 ]; then
    # Ardour trusts its scan cache only when the module is strictly older.
    find "$copy" -name '*.so' -exec touch -d "@$(( $(date +%s) - 60 ))" {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner "$copy" \
        > "$work/scan.log" 2>&1 || fail "ardour-vst3-scanner failed: $(tail -n 1 "$work/scan.log")"
    grep -qs '<VST3Info ' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i \
        || fail "ardour-vst3-scanner found no plug-in in $bundle"
fi

python3 "$here/ardour_check.py" ranges "$cli" > "$work/ranges.tsv" \
    || fail "cannot read parameter ranges from the CLI's --help: $(tail -n 1 "$work/ranges.tsv")"

export ZW_FORMAT=$format ZW_SESSION_DIR=$work/session ZW_SESSION_NAME=widthtest ZW_RANGES=$work/ranges.tsv \
       ZW_SECONDS=3 ZW_EXPORT_DIR=$work/export ZW_EXPORT_PRESET=$export_preset

tab=$'\t'
run_stage() {
    local stage=$1 log=$work/$1.log rc=0 why
    ZW_STAGE=$stage timeout 180 ardour7-lua "$here/ardour_session.lua" > "$log" 2>&1 || rc=$?
    grep -q "^@@${tab}done${tab}$stage\$" "$log" && [ $rc -eq 0 ] && return
    sed 's/^/  | /' "$log" | tail -n 25 >&2
    why=$(grep -m1 "^@@${tab}fail${tab}" "$log" | cut -f3- || true)
    [ -n "$why" ] || why=$(grep -m1 -E '^Error: ' "$log" || true)
    case $rc in
        124) why="timed out after 180 s${why:+; $why}" ;;
        0|1) ;;
        *) why="ardour7-lua died with status $rc${why:+; $why}" ;;
    esac
    fail "Ardour stage '$stage': ${why:-no result (see log above)}"
}

t0=$(date +%s.%N)
run_stage create
t1=$(date +%s.%N)
python3 "$here/ardour_check.py" takes "$work/create.log" "$work/input.wav" > "$work/takes.log" \
    || fail "cannot replace the recorded take: $(tail -n 1 "$work/takes.log")"
run_stage reopen
t2=$(date +%s.%N)
"$cli" render "$work/input.wav" "$work/cli.wav" --preset "Bass: Mono Low End" --set width=150 \
    > "$work/cli.log" 2>&1 || fail "CLI render failed: $(tail -n 1 "$work/cli.log")"
"$cli" render "$work/input.wav" "$work/cli50.wav" --preset "Bass: Mono Low End" --set width=50 \
    > "$work/cli50.log" 2>&1 || fail "CLI render at Width 50 failed: $(tail -n 1 "$work/cli50.log")"

echo "== ZOVRA Width in Ardour 7 ($format): $bundle"
if ! python3 "$here/ardour_check.py" verify "$format" "$work/ranges.tsv" "$work/create.log" "$work/reopen.log" \
        "$work/input.wav" "$work/export/ardour.wav" "$work/cli.wav" \
        "$work/export/automated.wav" "$work/cli50.wav" > "$work/verify.log"; then
    grep -v '^FAIL: ' "$work/verify.log" || true
    fail "$(grep -m1 '^FAIL: ' "$work/verify.log" | cut -c7-)"
fi
cat "$work/verify.log"
t3=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v s="$started" \
    'BEGIN { printf "time: create+record %.1f s, reopen+export %.1f s, total %.1f s\n", b - a, c - b, d - s }'
echo "ardour_session_test [$format] PASS"

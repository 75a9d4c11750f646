#!/usr/bin/env bash
# The plug-in in hosts nobody here wrote: an Ardour session and a Qtractor
# session per format, the LV2 in Ardour's mixer and in jalv (tests/daw); and,
# when the user has them (scripts/lib/validators.sh), lv2lint on the LV2 bundle
# and pluginval at strictness 10 on the VST3 and the LV2 over several seeds. An
# absent validator is skipped with one line saying so.
# Every host gets the built bundles by path and a HOME of its own, so copies the
# user installed in ~/.lv2 or ~/.vst3 never stand in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZOVRA_BUILD_DIR:-$root/build}"
seeds="${ZOVRA_PLUGINVAL_SEEDS:-1 2 3 4 5 6 7 8}"
artefacts="$build/ZovraWidth_artefacts/Release"
vst3="$artefacts/VST3/ZOVRA Width.vst3"
lv2="$artefacts/LV2/ZOVRA Width.lv2"
. "$root/scripts/lib/stages.sh"
. "$root/scripts/lib/validators.sh"

status=0
unset LV2_PATH VST3_PATH

# lv2lint, the LV2 community's checker, on the built bundle seen alone.
logs_lint=$(mktemp /tmp/zovra-lv2lint.XXXXXX)
if "$root/scripts/lv2lint.sh" "$lv2" > "$logs_lint" 2>&1; then
    if grep -q '^lv2lint skipped' "$logs_lint"; then
        sed 's/^/hosts: /' "$logs_lint"
    else
        echo "hosts: lv2lint (LV2 bundle): pass"
    fi
else
    echo "hosts: lv2lint (LV2 bundle): FAIL"
    sed 's/^/    /' "$logs_lint"
    status=1
fi
rm -f "$logs_lint"

if [ -n "$zovra_pluginval" ]; then
    logs=$(mktemp -d /tmp/zovra-pluginval.XXXXXX)
    # One seed per run; the two formats run side by side, one per core.
    validate() {
        local format="$1" bundle="$2" failed=0
        for seed in $seeds; do
            if HOME="$logs" zovra_run_pluginval "$seed" "$bundle" > "$logs/$format-$seed.log" 2>&1; then
                echo "hosts: pluginval $format seed $seed: pass"
            else
                echo "hosts: pluginval $format seed $seed: FAIL"
                sed 's/^/    /' "$logs/$format-$seed.log"
                failed=1
            fi
        done
        return $failed
    }
    validate vst3 "$vst3" & vst3_job=$!
    validate lv2 "$lv2" & lv2_job=$!
    wait $vst3_job || status=1
    wait $lv2_job || status=1
    [ $status = 0 ] && rm -rf "$logs"
else
    echo "hosts: pluginval skipped: not installed (put it on PATH or name it in ZOVRA_PLUGINVAL)"
fi

for format in vst3 lv2; do
    bundle=$vst3; [ $format = lv2 ] && bundle=$lv2
    if stage "Ardour ($format)" "$root/tests/daw/ardour_session_test.sh" "$format" "$bundle" "$build/zovra-width"; then
        echo "hosts: Ardour session ($format): pass"
    else
        echo "hosts: Ardour session ($format): FAIL"
        status=1
    fi
done

# Ardour's GUI on the LV2: the stereo picture drawn in the track's mixer strip
# while audio runs, and pictures of the mixer and the strip.
if stage "Ardour mixer strip" "$root/tests/daw/ardour_mixer_shot.sh" "$lv2" "$build"; then
    echo "hosts: Ardour mixer strip (LV2): pass ($build/ardour-mixer-strip.png)"
else
    echo "hosts: Ardour mixer strip (LV2): FAIL"
    status=1
fi

# Qtractor, the second DAW: a session per format played and recorded through
# JACK and compared with the CLI's render, and the editor opened in it. A
# Qtractor built without a format (Debian's has no VST3) skips it with one line;
# so does a CLAP not built here.
clap="$artefacts/CLAP/ZOVRA Width.clap"
for format in lv2 vst3 clap; do
    case $format in lv2) bundle=$lv2 ;; vst3) bundle=$vst3 ;; clap) bundle=$clap ;; esac
    if [ ! -e "$bundle" ]; then
        echo "hosts: Qtractor session ($format) skipped: nothing built at $bundle"
        continue
    fi
    log_qtractor=$(mktemp /tmp/zovra-qtractor.XXXXXX)
    if stage "Qtractor ($format)" "$root/tests/daw/qtractor_session_test.sh" "$format" "$bundle" "$build" \
            > "$log_qtractor" 2>&1; then
        if grep -q '^SKIP' "$log_qtractor"; then
            echo "hosts: Qtractor session ($format) skipped: $(grep -m1 '^SKIP' "$log_qtractor" | cut -c6-)"
        else
            echo "hosts: Qtractor session ($format): pass"
        fi
    else
        echo "hosts: Qtractor session ($format): FAIL"
        sed 's/^/    /' "$log_qtractor"
        status=1
    fi
    rm -f "$log_qtractor"
done

# jalv, the LV2 reference host: Width through its console while a JACK client
# listens, a factory preset, the plug-in's own editor in jalv.gtk3, and jalv's
# keys after a click in that editor.
if stage "jalv console" "$root/tests/daw/jalv_test.sh" "$lv2" "$build/jack_probe"; then
    echo "hosts: jalv console: pass"
else
    echo "hosts: jalv console: FAIL"
    status=1
fi
if stage "jalv.gtk3 editor" "$root/tests/daw/jalv_editor_shot.sh" "$lv2" "$build/lv2-jalv.png"; then
    echo "hosts: jalv.gtk3 editor: pass ($build/lv2-jalv.png)"
else
    echo "hosts: jalv.gtk3 editor: FAIL"
    status=1
fi
# A click in the editor leaves jalv's own keys (Ctrl+Q) to jalv.
if stage "jalv.gtk3 keys" "$root/tests/daw/jalv_keys_test.sh" "$lv2"; then
    echo "hosts: jalv.gtk3 keys: pass"
else
    echo "hosts: jalv.gtk3 keys: FAIL"
    status=1
fi

exit $status

#!/usr/bin/env bash
# Host test: the LV2's picture (stereo dot cloud, width figure, mono-compatibility
# bar) drawn by Ardour 7 inside a mixer strip's processor box, live, in Ardour's
# own GUI on a private Xvfb with the dummy backend; saves a picture of the mixer
# and of the strip.
#
#   tests/daw/ardour_mixer_shot.sh BUNDLE_DIR OUT_DIR
#   e.g. tests/daw/ardour_mixer_shot.sh "build/ZovraWidth_artefacts/Release/LV2/ZOVRA Width.lv2" build
#
# Writes OUT_DIR/ardour-mixer.png (Ardour's window) and OUT_DIR/ardour-mixer-strip.png
# (the track's strip). Needs Debian's ardour (ardour, ardour7-lua), xvfb,
# x11-utils (xwininfo), xdotool, imagemagick and python3. Prints PASS/FAIL lines
# and a closing "ardour_mixer_shot: N passed, M failed"; exit 0 only when nothing
# failed. ZOVRA_DAW_KEEP=1 keeps the scratch folder (logs, session, screenshots)
# and prints where it is.
#
# The session: one stereo track with the plug-in, monitoring its input; the
# dummy backend puts independent white noise on each capture port and the
# track's left input hears two of them, so the pair is partly correlated.
# Checks:
#  - Ardour opens the session on its mixer with no dialog in the way;
#  - in two screenshots half a second apart, blue dots that changed between
#    them form one cloud no larger than a strip's display (112 px), on the
#    picture's black well, with the width figure (solid accent blue) and the
#    green bar of a positive correlation below it: the picture is there and
#    Ardour keeps redrawing it while audio runs;
#  - Ardour quits through its own Quit key within 15 s, with status 0.
set -uo pipefail

usage() { echo "usage: $0 BUNDLE_DIR OUT_DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
bundle=${1%/}
out_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
name=mixershot
title="$name - Ardour" # Ardour names its window after the session
device="Uniform White Noise"
test_name=ardour_mixer_shot
time_limit=150
shown_logs=(create.log ardour.log xvfb.log check.log)
ZOVRA_JALV_KEEP=${ZOVRA_DAW_KEEP:-0}
# What was on the screen when a check failed (a dialog, most likely).
before_stopping() {
    if [ "$failed" -gt 0 ] && [ -n "${DISPLAY:-}" ] &&
        import -window root "$out_dir/ardour-mixer-failed.png" 2>/dev/null; then
        echo "the screen at the failure: $out_dir/ardour-mixer-failed.png"
    fi
}
source "$here/jalv_common.sh"

require_tools ardour:ardour ardour7-lua:ardour Xvfb:xvfb xwininfo:x11-utils xdotool:xdotool \
    import:imagemagick convert:imagemagick python3:python3
mkdir -p "$out_dir" || abort "cannot make $out_dir"

# Private settings and plug-in folders: only the bundle under test is seen.
home=$work/home
mkdir -p "$home/.config/ardour7" "$home/.cache" "$home/.local/share" "$work/ladspa" "$work/vst3"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export LV2_PATH=$work/lv2 LADSPA_PATH=$work/ladspa NO_AT_BRIDGE=1
unset VST3_PATH
# The marker of a finished first run keeps the set-up wizard away; the stored
# engine state (dummy backend, the noise device) lets Ardour start its engine
# without asking. Without the speed (its "driver") the device is not taken
# up, and opening the session warns that the device changed.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="plugin-path-vst3" value="$work/vst3"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="$device" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0"
               input-channels="0" output-channels="0" active="1" use-buffered-io="0" lru="1"
               midi-option="" lm-input="" lm-output="">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

session=$work/session
ZW_SESSION_DIR=$session ZW_SESSION_NAME=$name timeout 60 ardour7-lua "$here/ardour_mixer_shot.lua" \
    > "$work/create.log" 2>&1
grep -q $'^@@\tdone$' "$work/create.log" \
    || abort "ardour7-lua could not build the session: $(grep -m1 $'^@@\tfail' "$work/create.log" | cut -f3-)"
pass "ardour7-lua built a session with the plug-in on a stereo track monitoring its input"

# The session remembers the device it was made with; another one at opening
# brings up a warning. The window opens large enough for the whole picture in
# the strip, on the mixer.
sed -i "s|<EngineHints [^>]*>|<EngineHints backend=\"Dummy\" input-device=\"$device\" output-device=\"$device\"/>|" \
    "$session/$name.ardour"
for instant in "$session/instant.xml" "$XDG_CONFIG_HOME/ardour7/instant.xml"; do
    cat > "$instant" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <LastUsedSnapshot name="$name"/>
  <Main x="0" y="0" w="1600" h="1000" current-tab="mixer"/>
</instant>
EOF
done

start_xvfb || abort "cannot start Xvfb on a free display"
export DISPLAY

launched=$SECONDS
ardour -n -a "$session/$name.ardour" </dev/null >"$work/ardour.log" 2>&1 &
pids+=($!)
ardour_pid=$!

windows() { xwininfo -root -children 2>/dev/null | grep -E '^ +0x[0-9a-f]+ "' || true; }
window_mapped() {
    alive "$ardour_pid" || abort "Ardour exited while starting"
    window_id=$(windows | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
    [ -n "$window_id" ] && xwininfo -id "$window_id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
wait_for "Ardour's window \"$title\" (a dialog in the way?)" 45 window_mapped
geometry=$(xwininfo -id "$window_id" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { printf "%sx%s+%s+%s\n", w, h, x, y }')
pass "Ardour shows its window ($geometry) $((SECONDS - launched)) s after launch"

# check A.png B.png: finds the picture in two shots of the window; prints
# "ok" and what it found, or "no" and why.
check() {
    python3 - "$1" "$2" <<'PY'
import subprocess, sys

def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, i = [], 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[i + 1:i + 1 + w * h * 3]

w, h, a = load(sys.argv[1])
w2, h2, b = load(sys.argv[2])
if (w, h) != (w2, h2):
    sys.exit(print("no: the window changed size"))

def rgb(px, x, y):
    k = 3 * (y * w + x)
    return px[k], px[k + 1], px[k + 2]

def bluish(p):  # the accent blue over the dark well, at any of the dots' strengths
    r, g, bl = p
    return bl >= 60 and bl - r >= 25 and g - r >= 10 and bl > g

# Dots: blue pixels that changed between the shots. Ardour's own blue (a
# selected processor) stays put, and so does everything else blue.
live = []
row = 3 * w
for y in range(h):
    ra, rb = a[y * row:(y + 1) * row], b[y * row:(y + 1) * row]
    if ra == rb:
        continue
    for x in range(w):
        pa, pb = ra[3 * x:3 * x + 3], rb[3 * x:3 * x + 3]
        if pa != pb and sum(abs(p - q) for p, q in zip(pa, pb)) > 24 and (bluish(pa) or bluish(pb)):
            live.append((x, y))
if len(live) < 40:
    sys.exit(print(f"no: {len(live)} changing blue pixels (want 40 or more)"))
xs, ys = sorted(p[0] for p in live), sorted(p[1] for p in live)
cx, cy = xs[len(xs) // 2], ys[len(ys) // 2]
cloud = [p for p in live if abs(p[0] - cx) <= 60 and abs(p[1] - cy) <= 60]
if len(cloud) < 0.95 * len(live):
    sys.exit(print(f"no: changing blue pixels scattered ({len(live) - len(cloud)} of {len(live)} away from the cloud)"))
x0, x1 = min(p[0] for p in cloud), max(p[0] for p in cloud)
y0, y1 = min(p[1] for p in cloud), max(p[1] for p in cloud)
if x1 - x0 + 1 > 112 or y1 - y0 + 1 > 112:
    sys.exit(print(f"no: the changing cloud is {x1 - x0 + 1}x{y1 - y0 + 1}, larger than a strip's display"))

# The picture: the rows around the cloud where its black well shows. Ardour
# frames the display with rounded corners, which hide the well beside the bar:
# short gaps are bridged.
def well_in_row(y):
    return [x for x in range(max(0, cx - 70), min(w, cx + 71)) if max(abs(c - 10) for c in rgb(b, x, y)) <= 1]
rows = {y: well_in_row(y) for y in range(max(0, cy - 100), min(h, cy + 120))}
body = lambda y: len(rows.get(y, ())) >= 20
py0 = py1 = cy
while any(body(py0 - d) for d in range(1, 9)):
    py0 -= next(d for d in range(1, 9) if body(py0 - d))
while any(body(py1 + d) for d in range(1, 9)):
    py1 += next(d for d in range(1, 9) if body(py1 + d))
if not body(cy) and not (py0 < cy < py1):
    sys.exit(print(f"no: no dark well around the cloud at {cx},{cy}"))
px0 = min(min(rows[y]) for y in range(py0, py1 + 1) if body(y))
px1 = max(max(rows[y]) for y in range(py0, py1 + 1) if body(y))
if not (px0 <= x0 and x1 <= px1 and py0 <= y0 and y1 <= py1):
    sys.exit(print("no: the cloud is not on the well"))
if not (40 <= px1 - px0 + 1 <= 120 and 40 <= py1 - py0 + 1 <= 114):
    sys.exit(print(f"no: the well is {px1 - px0 + 1}x{py1 - py0 + 1}, not the size of a strip's display"))
# Below the cloud: the figure in solid accent, then the green bar.
figure = bar = 0
figure_top = bar_top = None
for y in range(y1 + 1, py1 + 1):
    for x in range(px0, px1 + 1):
        r, g, bl = rgb(b, x, y)
        if abs(r - 0x7f) <= 12 and abs(g - 0xb8) <= 12 and abs(bl - 0xff) <= 12:
            figure += 1
            figure_top = y if figure_top is None else figure_top
        elif g >= 150 and g - r >= 50 and g - bl >= 25:
            bar += 1
            bar_top = y if bar_top is None else bar_top
if figure < 8:
    sys.exit(print(f"no: no width figure below the cloud ({figure} accent pixels)"))
if bar < 15 or bar_top <= figure_top:
    sys.exit(print(f"no: no green bar below the figure ({bar} green pixels)"))
print(f"ok {px0} {py0} {px1 - px0 + 1} {py1 - py0 + 1} {len(cloud)} {x1 - x0 + 1}x{y1 - y0 + 1} {figure} {bar}")
PY
}

shot() { import -window root -crop "$geometry" +repage "$1" 2>/dev/null; }
# A few seconds of audio first: the cloud's scale eases in over the first renders.
sleep 3
found=""
deadline=$((SECONDS + 45))
shot "$work/a.png"
while [ -z "$found" ] && [ "$SECONDS" -lt "$deadline" ]; do
    alive "$ardour_pid" || abort "Ardour exited before the picture showed"
    sleep 0.5
    shot "$work/b.png" || continue
    result=$(check "$work/a.png" "$work/b.png" 2>&1 | tail -n 1)
    echo "$result" >> "$work/check.log"
    case $result in ok*) found=$result ;; *) mv "$work/b.png" "$work/a.png" ;; esac
done
if [ -z "$found" ]; then
    echo "    top-level windows:"
    windows | sed 's/^ */      /'
    abort "no live picture in the mixer strip after 45 s; last: $result"
fi
read -r _ pic_x pic_y pic_w pic_h dots cloud figure bar <<<"$found"
pass "the strip shows the picture (${pic_w}x${pic_h} at $pic_x,$pic_y in the window): $dots changing dots in a ${cloud} cloud, width figure ($figure px), green bar ($bar px)"

# The strip: its column, from its name to its comments button.
strip_x=$((pic_x - 6))
strip_y=$((pic_y - 115 < 0 ? 0 : pic_y - 115))
window_h=${geometry#*x}
window_h=${window_h%%+*}
strip_h=$((window_h - 12 - strip_y))
if cp "$work/b.png" "$out_dir/ardour-mixer.png" &&
    convert "$work/b.png" -crop "$((pic_w + 12))x${strip_h}+${strip_x}+${strip_y}" +repage \
        "$out_dir/ardour-mixer-strip.png"; then
    pass "saved $out_dir/ardour-mixer.png and $out_dir/ardour-mixer-strip.png"
else
    fail "cannot save the pictures in $out_dir"
fi

# Quit as a user would: Ardour's own Quit key.
xdotool key --window "$window_id" ctrl+q 2>/dev/null
asked=$EPOCHREALTIME
deadline=$((SECONDS + 15))
while alive "$ardour_pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
if alive "$ardour_pid"; then
    windows | sed 's/^ */      /'
    fail "Ardour still running 15 s after Ctrl+Q"
else
    wait "$ardour_pid"
    status=$?
    took=$(awk -v a="$asked" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    if [ "$status" -eq 0 ]; then
        pass "Ardour quit cleanly ${took} s after Ctrl+Q"
    else
        fail "Ardour exited with status $status ${took} s after Ctrl+Q"
    fi
fi

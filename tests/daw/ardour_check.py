#!/usr/bin/env python3
"""Signal files and verdicts for ardour_session_test.sh (standard library only).

  ranges CLI                      plug-in ranges from `CLI --help`, one per line
  takes CREATE_LOG INPUT_WAV      replace the recorded take with the test signal
  verify FORMAT RANGES CREATE_LOG REOPEN_LOG INPUT_WAV ARDOUR_WAV CLI_WAV AUTOMATED_WAV CLI50_WAV

Failures print one line starting with "FAIL:" and exit 1.
"""
import math
import re
import struct
import subprocess
import sys
from array import array

RATE = 48000
# Width automation as the Lua writes it: 150 %, then a ramp to 50 %.
AUTOMATION = (150.0, 150.0, 50.0)
SETTLE = RATE // 10  # after the ramp, time for the host, smoothing and filters
# What the host must show after each step, over the plug-in's defaults.
PRESET_VALUES = {"Low Width": 0.0, "Bass Mono": 1.0, "Bass Mono Freq": 150.0}
EXPECTED = {
    "fresh": {},
    "early": {"Width": 60.0},
    "preset": PRESET_VALUES,
    "set": dict(PRESET_VALUES, Width=150.0),
    "reopen": dict(PRESET_VALUES, Width=150.0),
}


class Failure(Exception):
    pass


def require(cond, msg):
    if not cond:
        raise Failure(msg)


# ---------------------------------------------------------------- WAV files

def read_wav(path):
    """32-bit float WAV (all that Ardour, the CLI and this script write here)
    as (rate, [channel arrays])."""
    with open(path, "rb") as f:
        data = f.read()
    require(data[:4] in (b"RIFF", b"RF64") and data[8:12] == b"WAVE", f"{path} is not a WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if cid == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", data, pos + 8)
            if fmt[0] == 0xFFFE:
                fmt = (struct.unpack_from("<H", data, pos + 32)[0],) + fmt[1:]
        elif cid == b"data":
            body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    require(fmt is not None and body is not None, f"{path} has no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    require(tag == 3 and bits == 32, f"{path} is not 32-bit float (format {tag}, {bits} bit)")
    samples = array("f", body)
    return rate, [samples[c::channels] for c in range(channels)]


def write_wav(path, channels, rate=RATE):
    """32-bit float WAV; channels are sequences of equal length."""
    n = len(channels[0])
    inter = array("f", bytes(4 * n * len(channels)))
    for c, ch in enumerate(channels):
        inter[c::len(channels)] = array("f", ch)
    body = inter.tobytes()
    fmt = struct.pack("<HHIIHH", 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + 4 + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"fact" + struct.pack("<II", 4, n))
        f.write(b"data" + struct.pack("<I", len(body)) + body)


def test_signal(n):
    """Mid: tones. Side: a low tone (below the bass-mono corner), mid and high
    tones and a little noise, so every band's width matters."""
    seed, left, right = 12345, [], []
    for i in range(n):
        t = i / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / 0x7FFFFFFF - 0.5
        mid = 0.30 * math.sin(2 * math.pi * 220 * t) + 0.08 * math.sin(2 * math.pi * 3100 * t)
        side = (0.20 * math.sin(2 * math.pi * 70 * t + 0.3) + 0.12 * math.sin(2 * math.pi * 950 * t + 1.1)
                + 0.05 * math.sin(2 * math.pi * 6500 * t + 2.0) + 0.04 * noise)
        left.append(mid + side)
        right.append(mid - side)
    return array("f", left), array("f", right)


# ---------------------------------------------------------------- logs

def records(path):
    out = []
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("@@\t"):
                out.append(line.rstrip("\n").split("\t")[1:])
    return out


def first(recs, key):
    for r in recs:
        if r[0] == key:
            return r[1:]
    return None


def params(recs, phase):
    return {r[2]: float(r[3]) for r in recs if r[0] == "param" and r[1] == phase}


# ---------------------------------------------------------------- commands

def cmd_ranges(cli):
    run = subprocess.run([cli, "--help"], capture_output=True, text=True)
    require(run.returncode == 0, f"`CLI --help` exited {run.returncode}")
    text = run.stdout
    pat = re.compile(r"^\s{2}(\w+)\s+(\S.*?)\s{2,}(-?[\d.]+) (?:to|or) (-?[\d.]+)\b.*\bdefault (-?[\d.]+)\s*$")
    found = [pat.match(line) for line in text.splitlines()]
    found = [m for m in found if m]
    require(found, "cannot read the parameter list from `CLI --help`")
    for m in found:
        print("\t".join(m.group(2, 3, 4, 5)))


def cmd_takes(create_log, input_wav):
    takes = [r[1] for r in records(create_log) if r[0] == "take"]
    require(len(takes) == 2, f"expected a stereo take, Ardour recorded {len(takes)} channel file(s)")
    lengths = {len(read_wav(p)[1][0]) for p in takes}
    require(len(lengths) == 1, "the take's channel files differ in length")
    left, right = test_signal(lengths.pop())
    for path, ch in zip(takes, (left, right)):
        write_wav(path, [ch])
    write_wav(input_wav, [left, right])


def ulp32(x):
    """Spacing of 32-bit floats at |x|."""
    if x == 0:
        return 2.0 ** -149
    return 2.0 ** max(math.frexp(abs(x))[1] - 24, -149)


class Aligned:
    """The export against the expected audio, shifted by `lag` samples. One
    float step is taken at the frame's level (the larger of its input and
    output samples): a width stage's output near a zero crossing is a
    difference of much larger terms, so its own spacing would be too fine."""

    def __init__(self, got, want, inp, lag):
        self.got, self.want, self.inp, self.lag = got, want, inp, lag
        self.begin = max(0, -lag)
        self.end = min(len(want[0]), len(got[0]) - lag)

    def step(self, i, *values):
        return ulp32(max(abs(self.inp[0][i]), abs(self.inp[1][i]), *(abs(v) for v in values)))

    def error(self, c, i):
        x, y = self.got[c][i + self.lag], self.want[c][i]
        return 0.0 if x == y else abs(x - y) / self.step(i, x, y)

    def frame_errors(self):
        """Per frame from `begin`, the larger of the two channels' errors."""
        return [max(self.error(0, i), self.error(1, i)) for i in range(self.begin, self.end)]

    def matches_at(self, probes):
        return all(self.error(c, i) <= 1.0 for i in probes for c in (0, 1))

    def worst(self):
        """(samples that differ, worst error in float steps, (channel, index))."""
        differing, worst, where = 0, 0.0, None
        for c in (0, 1):
            for i in range(self.begin, self.end):
                e = self.error(c, i)
                if e:
                    differing += 1
                    if e > worst:
                        worst, where = e, (c, i)
        return differing, worst, where

    def mono_sum_error(self):
        """Worst |(L+R) out - (L+R) in| in float steps."""
        g, x, worst = self.got, self.inp, 0.0
        for i in range(self.begin, self.end):
            a, b = g[0][i + self.lag], g[1][i + self.lag]
            worst = max(worst, abs((a + b) - (x[0][i] + x[1][i])) / self.step(i, a, b))
        return worst


def align(got, want, inp, limit=4800):
    """The smallest shift (within +-limit samples) at which the export matches
    the expected audio at a spread of probe points, or None."""
    n = len(want[0])
    probes = range(limit + n // 4, n - limit, max(1, (n // 2 - 2 * limit) // 256))
    for k in range(2 * limit + 1):
        lag = (k + 1) // 2 * (1 if k % 2 else -1)
        if Aligned(got, want, inp, lag).matches_at(probes):
            return Aligned(got, want, inp, lag)
    return None


def rms(values):
    return math.sqrt(sum(v * v for v in values) / max(1, len(values)))


def fmt_param(v):
    return f"{v:g}"


def cmd_verify(fmt, ranges_file, create_log, reopen_log, input_wav, ardour_wav, cli_wav, automated_wav, cli50_wav):
    created, reopened = records(create_log), records(reopen_log)
    lines, problems = [], []

    # Settings as the host shows them.
    phases = {ph: params(reopened if ph == "reopen" else created, ph) for ph in EXPECTED}
    lines.append("host shows (new / Width 60 / preset / Width 150 / reopened):")
    for label in sorted(set().union(*phases.values())):
        lines.append("  %-18s %s" % (label, " / ".join(
            fmt_param(phases[ph][label]) if label in phases[ph] else "-" for ph in EXPECTED)))
    preset, last = first(created, "preset") or ["?", "?"], first(reopened, "last-preset") or [""]
    lines.append(f"order: Width 60 %, preset '{preset[0]}' ({preset[1]}), which resets Width, then Width "
                 f"150 %; after reopen Ardour names the last preset '{last[0]}'")
    ranges = read_ranges(ranges_file)
    for phase, overrides in EXPECTED.items():
        shown = phases[phase]
        missing = sorted(set(ranges) - set(shown))
        if missing:
            problems.append(f"{phase}: Ardour shows no {', '.join(missing)}")
        for label, (lo, hi, default) in ranges.items():
            want = overrides.get(label, default)
            if label in shown and abs(shown[label] - want) > 1e-4 * (hi - lo):
                problems.append(f"{phase}: {label} reads {fmt_param(shown[label])}, expected {fmt_param(want)}")
    # Scripts, control surfaces and the generic editor reach ordinary parameters only.
    kinds = {r[2]: r[5] for r in created + reopened if r[0] == "param" and len(r) > 5}
    not_parameters = sorted(label for label, kind in kinds.items() if kind != "parameter")
    lines.append(f"kinds: {len(kinds) - len(not_parameters)} ordinary parameters, "
                 f"{len(not_parameters)} others{': ' + ', '.join(not_parameters) if not_parameters else ''}")
    if not_parameters:
        problems.append(f"not ordinary plug-in parameters in Ardour: {', '.join(not_parameters)}")
    active = first(reopened, "active") or ["?", "?"]
    lines.append(f"latency {(first(created, 'latency') or ['?'])[0]} samples; "
                 f"after reopen the insert is active {active[0]}, enabled {active[1]}")

    # The route around the plug-in must be transparent, or the audio check is moot.
    mixer = {r[1]: r[2] for r in reopened if r[0] == "mixer"}
    lines.append("mixer: " + ", ".join(f"{k}={v}" for k, v in sorted(mixer.items())))
    for key in ("track-gain", "track-trim", "master-gain"):
        require(key in mixer and float(mixer[key]) == 1.0, f"{key} is {mixer.get(key)}, not unity")
    for key in ("track-pan", "master-pan"):
        require(mixer.get(key) in ("none", "0.5"), f"{key} is {mixer.get(key)}, not centred")
    region = first(reopened, "region")
    require(region is not None, "the reopened session reports no region")
    pos, start, length, fade_in, fade_out, scale = region
    pos = int(pos)
    require(start == "0", f"Ardour trimmed {start} samples off the front of the take")
    require(fade_in == "false" and fade_out == "false", "region fades are still active")
    require(float(scale) == 1.0, f"region gain is {scale}")

    _, inp = read_wav(input_wav)
    rate_a, ard = read_wav(ardour_wav)
    rate_c, ref = read_wav(cli_wav)
    require(rate_a == RATE and rate_c == RATE, f"sample rates: Ardour {rate_a}, CLI {rate_c}")
    require(len(ard) == 2 and len(ref) == 2, f"channels: Ardour {len(ard)}, CLI {len(ref)}")
    require(len(ref[0]) == len(inp[0]), "the CLI render's length differs from its input")
    require(int(length) == len(inp[0]), f"region is {length} samples, take is {len(inp[0])}")

    # The plug-in must change the side signal, or matching proves nothing.
    side_in = [l - r for l, r in zip(*inp)]
    change = rms([(l - r) - s for l, r, s in zip(*ref, side_in)]) / rms(side_in)
    require(change > 0.05, f"the CLI render barely differs from its input (side change {change:.4f})")

    # The export also covers the silence before the region.
    pad = array("f", bytes(4 * pos))
    ref, inp = [pad + ch for ch in ref], [pad + ch for ch in inp]
    lines.append(f"audio: {len(inp[0]) - pos} samples at {RATE} Hz after {pos} of silence; "
                 f"export {len(ard[0])} samples; side changed by {change:.3f} (rms, relative)")
    if len(ard[0]) != len(ref[0]):
        problems.append(f"the export is {len(ard[0])} samples, not {len(ref[0])}")
    aligned = align(ard, ref, inp)
    if aligned is None:
        problems.append("no offset within 100 ms aligns Ardour's export with the CLI render")
        aligned = Aligned(ard, ref, inp, 0)
    differing, worst, where = aligned.worst()
    lines.append(f"Ardour vs CLI: offset {aligned.lag} samples, {differing} of "
                 f"{2 * (aligned.end - aligned.begin)} samples differ, worst by "
                 f"{worst:.2g} float steps" + (f" (channel {where[0]}, sample {where[1]})" if where else ""))
    if worst > 1.0:
        c, i = where
        diff = abs(ard[c][i + aligned.lag] - ref[c][i])
        problems.append(f"Ardour's export differs from the CLI render by {20 * math.log10(diff):.1f} dBFS "
                        f"({worst:.3g} float steps) at channel {c} sample {i}")

    # Width stages leave L+R alone.
    sum_err = aligned.mono_sum_error()
    lines.append(f"mono sum L+R vs input: worst difference {sum_err:.2g} float steps")
    if sum_err > 4.0:
        problems.append(f"the export's mono sum differs from the input's by {sum_err:.1f} float steps")

    check_automation(lines, problems, reopened, ranges["Width"], pos, int(length), aligned.lag, inp, ref,
                     automated_wav, cli50_wav)

    print("\n".join(lines))
    require(not problems, "; ".join(problems))


def check_automation(lines, problems, reopened, width_range, pos, length, lag, inp, ref150, automated_wav, cli50_wav):
    """The export with Width automated by Ardour: the Width-150 render up to
    the ramp, the Width-50 one once it has settled, L+R untouched throughout.
    `inp` and `ref150` include the silence before the region."""
    state = first(reopened, "automation")
    require(state is not None and state[0] == "true", "Ardour did not put Width's automation into Play")
    block = int(state[1])
    points = [(int(r[1]), float(r[2])) for r in reopened if r[0] == "automation-point"]
    lo, hi, _ = width_range
    require(len(points) == 3 and points[0][0] < points[1][0] < points[2][0]
            and all(abs(v - w) <= 1e-4 * (hi - lo) for (_, v), w in zip(points, AUTOMATION)),
            f"Ardour stores Width's automation as {points}, not {AUTOMATION}")
    ramp_from, ramp_to = points[1][0], points[2][0]
    require(pos + block < ramp_from and ramp_to + SETTLE < pos + length,
            f"the ramp at {ramp_from}-{ramp_to} is not well inside the take at {pos}-{pos + length}")
    lines.append(f"automation: Play, Width 150 % ramping to 50 % over samples {ramp_from}-{ramp_to} "
                 f"({(ramp_to - ramp_from) / RATE * 1000:.1f} ms) as Ardour stores it; host block {block}")

    rate_a, aut = read_wav(automated_wav)
    rate_c, ref50 = read_wav(cli50_wav)
    require(rate_a == RATE and rate_c == RATE, f"sample rates: automated export {rate_a}, CLI {rate_c}")
    require(len(aut) == 2 and len(ref50) == 2, f"channels: automated export {len(aut)}, CLI {len(ref50)}")
    require(len(ref50[0]) == length, "the Width-50 CLI render's length differs from its input")
    if len(aut[0]) != len(ref150[0]):
        problems.append(f"the automated export is {len(aut[0])} samples, not {len(ref150[0])}")
    ref50 = [array("f", bytes(4 * pos)) + ch for ch in ref50]

    # Sample indices below are the session's (the export starts at 0).
    before, after = Aligned(aut, ref150, inp, lag), Aligned(aut, ref50, inp, lag)
    e150, e50 = before.frame_errors(), after.frame_errors()
    left = next((before.begin + k for k, e in enumerate(e150) if e > 1.0), None)
    settled = next((after.begin + k + 1 for k in range(len(e50) - 1, -1, -1) if e50[k] > 1.0), after.begin)
    if left is None:
        problems.append("the automated export matches the Width-150 render throughout: "
                        "Ardour's automation never reached the plug-in")
        return
    lines.append(f"automated export: leaves the Width-150 render at sample {left} ({left - ramp_from:+d} from the "
                 f"ramp's start), matches the Width-50 render from sample {settled} "
                 f"({(settled - ramp_to) / RATE * 1000:.1f} ms after the ramp's end)")

    # A host may hand a block's automation over at the block's start.
    early_end, late_begin = ramp_from - block, ramp_to + SETTLE
    worst150 = max(range(before.begin, early_end), key=lambda i: e150[i - before.begin])
    worst50 = max(range(late_begin, after.end), key=lambda i: e50[i - after.begin])
    w150, w50 = e150[worst150 - before.begin], e50[worst50 - after.begin]
    lines.append(f"  up to sample {early_end} (a block before the ramp) vs Width 150: worst {w150:.2g} float steps; "
                 f"from sample {late_begin} (100 ms after it) vs Width 50: worst {w50:.2g} float steps")
    if w150 > 1.0:
        problems.append(f"with automation, the export leaves the Width-150 render at sample {left}, more than a "
                        f"block before the ramp starts at {ramp_from} ({w150:.3g} float steps at sample {worst150})")
    if w50 > 1.0:
        problems.append(f"100 ms after the automation ramp the export still differs from the Width-50 render "
                        f"({w50:.3g} float steps at sample {worst50}; it matches from sample {settled})")
    if left > ramp_to + block:
        problems.append(f"the plug-in follows the automation ramp at {ramp_from}-{ramp_to} only from sample {left}")

    sum_err = before.mono_sum_error()
    lines.append(f"mono sum L+R vs input with automation: worst difference {sum_err:.2g} float steps")
    if sum_err > 4.0:
        problems.append(f"with automation, the export's mono sum differs from the input's by {sum_err:.1f} float steps")


def read_ranges(path):
    """label -> (min, max, default), as written by `ranges`."""
    with open(path) as f:
        return {label: (float(lo), float(hi), float(d))
                for label, lo, hi, d in (line.rstrip("\n").split("\t") for line in f if line.strip())}


def main(argv):
    try:
        if argv[:1] == ["ranges"] and len(argv) == 2:
            cmd_ranges(argv[1])
        elif argv[:1] == ["takes"] and len(argv) == 3:
            cmd_takes(*argv[1:])
        elif argv[:1] == ["verify"] and len(argv) == 10:
            cmd_verify(*argv[1:])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as e:
        print(f"FAIL: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Files and verdicts for qtractor_session_test.sh (standard library only).

  prepare TEMPLATE SESSION WORK PLUGIN CLI   the clip, the session and the CLI's settings
  verify INPUT_WAV CLI_WAV RECORDING_WAV     the recording against the CLI render

prepare writes WORK/input.wav and SESSION (TEMPLATE with its @NAMES@ filled
in) and prints the arguments that give `CLI render` the session's settings.
Failures print one line starting with "FAIL:" and exit 1.
"""
import base64
import math
import re
import struct
import subprocess
import sys
import zlib
from xml.etree import ElementTree

from ardour_check import RATE, Failure, Aligned, read_wav, require, test_signal, write_wav

# Silence around the signal: the plug-in has settled on silence before the
# clip starts, and Qtractor's ramp over a clip's last block meets silence.
LEAD, SIGNAL, TAIL = RATE // 20, 3 * RATE // 2, RATE // 4


def cli_ids(cli):
    """Parameter label -> id, from `CLI --help`."""
    text = subprocess.run([cli, "--help"], capture_output=True, text=True, check=True).stdout
    pat = re.compile(r"^\s{2}([a-z_]+)\s{2,}(\S.*?)\s{2,}-?[\d.]+ (?:to|or) ")
    ids = {m.group(2): m.group(1) for m in map(pat.match, text.splitlines()) if m}
    require(ids, "cannot read the parameter list from `CLI --help`")
    return ids


def cmd_prepare(template, session, work, plugin, cli):
    left, right = test_signal(SIGNAL)
    pad = [0.0] * LEAD, [0.0] * TAIL
    write_wav(f"{work}/input.wav", [pad[0] + list(left) + pad[1], pad[0] + list(right) + pad[1]])
    with open(template) as f:
        text = f.read()
    fill = {"@SESSION_DIR@": work, "@CLIP@": f"{work}/input.wav", "@CLIP_FRAMES@": str(LEAD + SIGNAL + TAIL),
            "@PLUGIN@": plugin}
    for key, value in fill.items():
        text = text.replace(key, value)
    # The session's plug-in settings, as the CLI spells them.
    ids = cli_ids(cli)
    params = ElementTree.fromstring(re.sub(r"@STATE@", "", text)).findall(".//plugin/params/param")
    require(params, f"{template} sets no plug-in parameter")
    settings = []
    for p in params:
        require(p.get("name") in ids, f"{template} names a parameter the CLI does not know: {p.get('name')}")
        settings.append((ids[p.get("name")], p.text.strip()))
    # Qtractor 0.9.31 restores a CLAP from the plug-in's own saved state only, never from <params>.
    text = text.replace("@STATE@", saved_state(settings))
    require("@" not in re.sub(r"<!--.*?-->", "", text, flags=re.S), f"{template} has a placeholder left")
    with open(session, "w") as f:
        f.write(text)
    for name, value in settings:
        print(f"--set {name}={value}")


def saved_state(settings):
    """The plug-in's saved state holding these settings, as Qtractor keeps it:
    the framework's XML-in-binary block (magic, text length, text, NUL), then
    Qt's qCompress (big-endian length, zlib) in base64. Parameters not named
    keep their values."""
    xml = "<ZOVRAWidthState>" + "".join(f'<PARAM id="{n}" value="{v}"/>' for n, v in settings) + "</ZOVRAWidthState>"
    text = xml.encode()
    block = struct.pack("<II", 0x21324356, len(text)) + text + b"\0"
    return base64.b64encode(struct.pack(">I", len(block)) + zlib.compress(block)).decode()


def cmd_verify(input_wav, cli_wav, recording_wav):
    _, inp = read_wav(input_wav)
    rate, ref = read_wav(cli_wav)
    rate_r, rec = read_wav(recording_wav)
    require(rate == RATE and rate_r == RATE, f"sample rates: CLI {rate}, recording {rate_r}")
    require(len(rec) == 2, f"the recording has {len(rec)} channels")
    # The render starts with silence, so its first sound marks the clip.
    first = lambda chans: next((i for i in range(len(chans[0])) if chans[0][i] or chans[1][i]), None)
    start_ref, start_rec = first(ref), first(rec)
    require(start_ref == LEAD, f"the CLI render starts sounding at sample {start_ref}, not {LEAD}")
    require(start_rec is not None, "the recording is silent: nothing came through Qtractor's master bus")
    lag = start_rec - start_ref
    require(lag + len(ref[0]) <= len(rec[0]),
            f"the recording ends {lag + len(ref[0]) - len(rec[0])} samples before the clip does")
    aligned = Aligned(rec, ref, inp, lag)
    differing, worst, where = aligned.worst()
    side_in = [l - r for l, r in zip(*inp)]
    side_out = [l - r for l, r in zip(*ref)]
    change = math.sqrt(sum((o - i) ** 2 for o, i in zip(side_out, side_in)) / sum(i * i for i in side_in))
    print(f"clip at sample {start_rec} of the recording; {len(ref[0])} samples compared per channel, "
          f"{differing} differ, worst by {worst:.2g} float steps"
          + (f" (channel {where[0]}, clip sample {where[1]})" if where else "")
          + f"; the settings change the side by {change:.2f} (rms, relative)")
    require(change > 0.05, "the settings barely change the sound, so matching proves nothing")
    if worst > 1.0:
        raise Failure(f"Qtractor's recording differs from the CLI render by {worst:.3g} float steps "
                      f"at channel {where[0]}, clip sample {where[1]}")


def main(argv):
    try:
        if argv[:1] == ["prepare"] and len(argv) == 6:
            cmd_prepare(*argv[1:])
        elif argv[:1] == ["verify"] and len(argv) == 4:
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

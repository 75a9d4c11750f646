#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: real saved states in the plug-in's format."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")

DEFAULTS = [("bass_hz", "119.9999923706055"), ("bass_mono", "0.0"), ("compare", "0.0"), ("gain_match", "0.0"),
            ("high_width", "100.0"), ("low_width", "100.0"), ("mid_width", "100.0"), ("mix", "100.0"),
            ("mono", "0.0"), ("output", "0.0"), ("stereoize", "0.0"), ("width", "100.0"),
            ("x_high", "3999.999755859375"), ("x_low", "200.0")]


def blob(xml: str) -> bytes:
    text = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def state(values, root="ZOVRAWidthState", preset=None) -> str:
    attributes = f' preset="{preset}"' if preset is not None else ""
    children = "".join(f'<PARAM id="{k}" value="{v}"/>' for k, v in values)
    return f'<?xml version="1.0" encoding="UTF-8"?> <{root}{attributes}>{children}</{root}>'


def main():
    os.makedirs(HERE, exist_ok=True)
    edited = dict(DEFAULTS)
    edited.update(width="150.0", stereoize="15.0", bass_mono="1.0", bass_hz="150.0")
    seeds = {
        "fresh.bin": blob(state(DEFAULTS)),
        "preset2.bin": blob(state(sorted(edited.items()), preset=2)),
        "lowercase_root.bin": blob(state(DEFAULTS[:3], root="zovrawidthstate")),
        "partial.bin": blob(state([("mix", "50.0"), ("volume", "3")])),
        "no_value.bin": blob('<ZOVRAWidthState><PARAM id="mix"/></ZOVRAWidthState>'),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

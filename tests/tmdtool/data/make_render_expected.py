#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes render_front.png: the picture that render_test.cc's scene must give, drawn here by
hand, one character a pixel, and encoded with the standard library alone (so nothing of
tmdtool takes part in making it). Run it from anywhere; it writes beside itself."""
import struct
import zlib
from pathlib import Path

PALETTE = {
    ".": (48, 48, 56),  # the background
    "R": (255, 0, 0), "G": (0, 255, 0), "B": (0, 0, 255),
    "a": (60, 60, 60),  # grey 200 lit from behind: 30 %
    "L": (174, 174, 174),  # grey 200 facing the light: 0.3 + 0.7 * 2 / sqrt(6) = 0.8715
    # The Gouraud red ramp from 0 to 240 over six pixels, sampled at their centres.
    "1": (20, 0, 0), "2": (60, 0, 0), "3": (100, 0, 0),
    "4": (140, 0, 0), "5": (180, 0, 0), "6": (220, 0, 0),
}

PICTURE = [
    "................",
    ".RRRRRRRGGGGGGG.",
    ".RRRRRRRGGGGGGG.",
    ".RRRRRRRGGGGGGG.",
    ".RRRRRRRGGGGGGG.",
    ".RRRRRRRGGGGGGG.",
    ".RRRRRRRGGGGGGG.",
    ".RRRRRRRGGGGGGG.",
    ".aaaaaaaaaaaaaa.",
    "..RGB.R..123456.",
    ".RGB.RG..123456.",
    ".GB.RGB..123456.",
    ".B.RGB...LLLLLL.",
    "..RGB.R..LLLLLL.",
    ".RGB.RG..LLLLLL.",
    "................",
]


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + bytes(c for ch in row for c in PALETTE[ch]) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    (Path(__file__).resolve().parent / "render_front.png").write_bytes(png(PICTURE))

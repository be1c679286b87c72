#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the example textures:
  cube/cube.tim      16 x 16 checkerboard, 4-bit pixels, 16-entry CLUT at (0, 480), image at (656, 32):
                     inside its texture page (640, 0), 64 texels from its left edge and 32 lines
                     from its top, so the packets' coordinates are the MAT's moved by (64, 32)
  marker/marker.tim  32 x 24 rings, 8-bit pixels, 256-entry CLUT at (0, 481), image at (704, 0):
                     as large as the marker's free-size sprite, whose texels all come from it
Run it from anywhere; it writes beside itself."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def block(x, y, width, height, data):
    # Every block: length (this 12-byte header included), frame-buffer X and Y, width, height.
    return struct.pack("<IHHHH", 12 + len(data), x, y, width, height) + data


def tim(flags, clut_xy, clut, image_xy, fb_width, height, pixels):
    data = struct.pack("<II", 0x10, flags)  # identifier, flags (bit 3: a CLUT block follows)
    data += block(*clut_xy, len(clut), 1, struct.pack("<%dH" % len(clut), *clut))
    data += block(*image_xy, fb_width, height, bytes(pixels))
    return data


def cube():
    # 15-bit colours: entry 0 dark blue, entry 1 white, the rest grey.
    clut = [0x5000, 0x7FFF] + [0x3DEF] * 14
    pixels = bytearray()
    for row in range(16):
        for column in range(0, 16, 2):
            first = ((row // 4) + (column // 4)) % 2
            second = ((row // 4) + ((column + 1) // 4)) % 2
            pixels.append(first | (second << 4))  # two 4-bit pixels a byte, low nibble first
    # Mode 0 (4-bit): 16 pixels take 4 frame-buffer columns of 16 bits.
    return tim(8, (0, 480), clut, (656, 32), 4, 16, pixels)


def marker():
    clut = [(i >> 3) * 0x421 for i in range(256)]  # a grey ramp
    pixels = bytearray()
    # Rings about the centre, so that the 16 x 16 sprite at (8, 4) shows the middle of them.
    for row in range(24):
        for column in range(32):
            distance = abs(row - 11.5) + abs(column - 15.5)
            pixels.append(255 if int(distance) % 4 < 2 else 32)
    # Mode 1 (8-bit): 32 pixels take 16 frame-buffer columns.
    return tim(9, (0, 481), clut, (704, 0), 16, 24, pixels)


def main():
    (HERE / "cube" / "cube.tim").write_bytes(cube())
    (HERE / "marker" / "marker.tim").write_bytes(marker())


if __name__ == "__main__":
    main()

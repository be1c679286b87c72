#!/usr/bin/env python3
"""Writes the example texture examples/cube/cube.tim: a 16 x 16 checkerboard of 4-bit pixels
with a 16-entry CLUT. The CLUT lies at frame-buffer (0, 480), the image at (640, 0)."""
import struct
import sys
from pathlib import Path


def block(x, y, width, height, data):
    # Every block: length (this 12-byte header included), frame-buffer X and Y, width, height.
    return struct.pack("<IHHHH", 12 + len(data), x, y, width, height) + data


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "cube" / "cube.tim"
    # 15-bit colours: entry 0 dark blue, entry 1 white, the rest grey.
    clut = [0x5000, 0x7FFF] + [0x3DEF] * 14
    pixels = bytearray()
    for row in range(16):
        for column in range(0, 16, 2):
            first = ((row // 4) + (column // 4)) % 2
            second = ((row // 4) + ((column + 1) // 4)) % 2
            pixels.append(first | (second << 4))  # two 4-bit pixels a byte, low nibble first
    data = struct.pack("<II", 0x10, 8)  # identifier, flags: 4-bit pixels, CLUT present
    data += block(0, 480, 16, 1, struct.pack("<16H", *clut))
    # A 4-bit image is 16 pixels wide but 4 frame-buffer columns: width is in 16-bit units.
    data += block(640, 0, 4, 16, bytes(pixels))
    out.write_bytes(data)


if __name__ == "__main__":
    main()

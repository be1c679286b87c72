// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed parts of a TIM file, which the linker's texture table reads and tmdtool's codec
// reads and writes: an 8-byte header (the identifier 0x10 and a flag word whose bit 3
// announces a CLUT block), then the CLUT block, if any, and the image block, each behind a
// 12-byte header (its length in bytes, header included, then its frame-buffer X and Y and its
// width and height in 16-bit words and lines, each 16 bits).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrosk2 {

inline constexpr uint32_t kTimIdentifier = 0x10;
inline constexpr size_t kTimFileHeaderBytes = 8;
inline constexpr uint32_t kTimHasClut = 8;  // in the flag word
inline constexpr size_t kTimBlockHeaderBytes = 12;

// The texels a 16-bit frame-buffer word holds in pixel mode `mode` (bits 0-1 of the flag
// word): four 4-bit texels, two 8-bit ones, or one 16-bit texel; mode 3 is sampled as 16-bit.
constexpr uint32_t TimTexelsPerWord(uint32_t mode) { return mode == 0 ? 4 : mode == 1 ? 2 : 1; }

// The texture page id of an image at frame-buffer (x, y): bits 0-3 x / 64, bit 4 y / 256,
// bits 7-8 the pixel mode, kept to 16 bits.
constexpr uint16_t TimTexturePageId(uint32_t mode, uint32_t x, uint32_t y) {
  return static_cast<uint16_t>((mode << 7) | (((y >> 8) & 1) << 4) | ((x >> 6) & 15));
}

// The CLUT id of a CLUT at frame-buffer (x, y): bits 0-5 x / 16, bits 6-15 y, kept to 16 bits.
constexpr uint16_t TimClutId(uint32_t x, uint32_t y) {
  return static_cast<uint16_t>((y << 6) | ((x >> 4) & 63));
}

// Where an image at frame-buffer (x, y) starts within its texture page, in texels: a page is
// 64 words wide and 256 lines high.
constexpr uint32_t TimPageU(uint32_t mode, uint32_t x) { return (x & 63) * TimTexelsPerWord(mode); }
constexpr uint32_t TimPageV(uint32_t y) { return y & 255; }

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed parts of a TIM file, which the linker's texture table reads and tmdtool's codec
// reads and writes: an 8-byte header (the identifier 0x10 and a flag word whose bit 3
// announces a CLUT block), then the CLUT block, if any, and the image block, each behind a
// 12-byte header (its length in bytes, header included, then its frame-buffer X and Y and its
// width and height in 16-bit words and lines, each 16 bits).
//
// And the ids that packets carry to find an image in the frame buffer, both ways: the texture
// page id and the CLUT id made from the blocks' positions, and taken apart again; and the
// image's offset within its page, which moves the texture coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/little_endian.h"
#include "format/records.h"

namespace tamrosk2 {

inline constexpr uint32_t kTimIdentifier = 0x10;
inline constexpr size_t kTimFileHeaderBytes = 8;
inline constexpr uint32_t kTimHasClut = 8;  // in the flag word
inline constexpr size_t kTimBlockHeaderBytes = 12;

// The file header: the identifier word and the flag word (bits 0-1 the pixel mode, bit 3 set
// when a CLUT block follows).
struct TimFileHeader {
  uint32_t identifier = kTimIdentifier;
  uint32_t flags = 0;
  uint32_t PixelMode() const { return flags & 3; }
  bool HasClut() const { return (flags & kTimHasClut) != 0; }
};

// The 8 bytes of the file header at `bytes` and back. Never fail.
inline TimFileHeader GetTimFileHeader(const uint8_t* bytes) {
  return {GetU32(bytes), GetU32(bytes + 4)};
}
inline void PutTimFileHeader(const TimFileHeader& header, uint8_t* bytes) {
  PutU32(bytes, header.identifier);
  PutU32(bytes + 4, header.flags);
}

// A block header: the block's length in bytes with the header (which readers do not trust:
// the blocks follow each other by their sizes), then where the block lies in the frame
// buffer and its size, width * height 16-bit words behind the header.
struct TimBlockHeader {
  uint32_t length = 0;
  uint16_t x = 0, y = 0;
  uint16_t width = 0;   // in 16-bit words
  uint16_t height = 0;  // in lines
  // The bytes of the words behind the header. Never fails.
  uint64_t WordBytes() const { return uint64_t{width} * height * 2; }
};

// The 12 bytes of a block header at `bytes` and back. Never fail.
inline TimBlockHeader GetTimBlockHeader(const uint8_t* bytes) {
  return {GetU32(bytes), GetU16(bytes + 4), GetU16(bytes + 6), GetU16(bytes + 8),
          GetU16(bytes + 10)};
}
inline void PutTimBlockHeader(const TimBlockHeader& header, uint8_t* bytes) {
  PutU32(bytes, header.length);
  PutU16(bytes + 4, header.x);
  PutU16(bytes + 6, header.y);
  PutU16(bytes + 8, header.width);
  PutU16(bytes + 10, header.height);
}

// The texels a 16-bit frame-buffer word holds in pixel mode `mode` (bits 0-1 of the flag
// word): four 4-bit texels, two 8-bit ones, or one 16-bit texel; mode 3 is sampled as 16-bit.
constexpr uint32_t TimTexelsPerWord(uint32_t mode) { return mode == 0 ? 4 : mode == 1 ? 2 : 1; }

// The texture page id: bits 0-3 X / 64, bit 4 Y / 256, bits 5-6 how a semi-transparent
// primitive blends (BlendMode), bits 7-8 the pixel mode (0 4-bit, 1 8-bit, 2 16-bit); bits
// 9-15 mean nothing. A page is 64 words wide and 256 lines high.
// Bits 5-6 and 9-15, which no TIM image's headers set.
inline constexpr uint16_t kUnusedPageBits = 0xFE60;

// The texture page id of an image at frame-buffer (x, y), kept to 16 bits. Never fails.
constexpr uint16_t TimTexturePageId(uint32_t mode, uint32_t x, uint32_t y) {
  return static_cast<uint16_t>((mode << 7) | (((y >> 8) & 1) << 4) | ((x >> 6) & 15));
}

// A texture page id taken apart.
struct TexturePage {
  uint16_t id = 0;
  int x = 0, y = 0;  // the page's corner in the frame buffer
  int pixelMode = 0;
  int blendMode = 0;
  // 4, 8 or 16 (16 also for pixel mode 3, which no texture uses). Never fails.
  int BitsPerPixel() const { return 16 / static_cast<int>(TimTexelsPerWord(pixelMode)); }
  // Frame-buffer columns the 256 texels of a row take: 64, 128 or 256. Never fails.
  int Columns() const { return 256 / static_cast<int>(TimTexelsPerWord(pixelMode)); }
};
// Never fails: every 16-bit value decodes.
constexpr TexturePage DecodeTexturePage(uint16_t id) {
  return TexturePage{id, (id & 15) * 64, ((id >> 4) & 1) * 256, (id >> 7) & 3, (id >> 5) & 3};
}

// The CLUT id of a CLUT at frame-buffer (x, y): bits 0-5 X / 16, bits 6-15 Y, kept to 16 bits.
// Never fails.
constexpr uint16_t TimClutId(uint32_t x, uint32_t y) {
  return static_cast<uint16_t>((y << 6) | ((x >> 4) & 63));
}

// A CLUT id taken apart.
struct ClutPosition {
  uint16_t id = 0;
  int x = 0, y = 0;
};
// Never fails: every 16-bit value decodes (Y up to 1023, outside the frame buffer from 512).
constexpr ClutPosition DecodeClut(uint16_t id) { return ClutPosition{id, (id & 63) * 16, id >> 6}; }

// How a semi-transparent primitive meets what lies behind it (B) on the frame buffer: mode 0
// B / 2 + F / 2, mode 1 B + F, mode 2 B - F, mode 3 B + F / 4, where F is the primitive's own
// colour. Textured primitives take the mode from their texture page, the others mode 0.
enum class BlendMode : uint8_t { kOpaque, kAverage, kAdd, kSubtract, kAddQuarter };

// Where an image at frame-buffer (x, y) starts within its texture page, in texels. Never fail.
constexpr uint32_t TimPageU(uint32_t mode, uint32_t x) { return (x & 63) * TimTexelsPerWord(mode); }
constexpr uint32_t TimPageV(uint32_t y) { return y & 255; }

// The texture entry of an image at frame-buffer (x, y) in pixel mode `mode` whose CLUT has id
// `clut`: its page id and its offset within the page. Never fails.
constexpr TextureEntry TimTextureEntry(uint32_t mode, uint32_t x, uint32_t y, uint16_t clut) {
  return TextureEntry{TimTexturePageId(mode, x, y), clut, static_cast<uint8_t>(TimPageU(mode, x)),
                      static_cast<uint8_t>(TimPageV(y))};
}

// A texture coordinate counted from the image's corner, as MAT files give it, moved into the
// page by the image's offset `offset` there, and back; both modulo 256. Never fail.
constexpr uint8_t CoordinateInPage(int32_t fromImage, uint8_t offset) {
  return static_cast<uint8_t>(static_cast<uint32_t>(fromImage) + offset);
}
constexpr uint8_t CoordinateInImage(uint8_t inPage, uint8_t offset) {
  return static_cast<uint8_t>(inPage - offset);
}

}  // namespace tamrosk2

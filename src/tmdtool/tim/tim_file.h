// SPDX-License-Identifier: GPL-3.0-or-later
// TIM image files: their blocks in memory, the bytes of a file and back, the texels of an image
// and the ids that place it in the 1024 x 512 frame buffer of 16-bit words.
//
// A TIM file is an identifier word 0x10, a flag word (bits 0-1 the pixel mode, bit 3 set when a
// CLUT block follows), the optional CLUT block and the image block. A block is a 12-byte header
// (length in bytes with the header, frame-buffer X and Y, width in 16-bit words, height in
// lines) and width x height little-endian words. A row of an image holds 4 texels a word at
// 4-bit (the first in the lowest bits), 2 at 8-bit, 1 at 16-bit, and 2/3 of a texel at 24-bit
// (red, green, blue bytes in turn; an odd width ends with one byte of padding).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/image/rgba_image.h"

namespace tamrosk2::tmdtool {

inline constexpr int kFrameBufferWidth = 1024;  // 16-bit words
inline constexpr int kFrameBufferHeight = 512;  // lines

enum class PixelMode : uint8_t { k4Bit = 0, k8Bit = 1, k16Bit = 2, k24Bit = 3 };

// The entries a CLUT row of a 4-bit or 8-bit image needs: 16 or 256 (0 for other modes).
int ClutEntries(PixelMode mode);

// A rectangle of the frame buffer and its words, row by row.
struct TimBlock {
  uint16_t x = 0, y = 0, width = 0, height = 0;  // width in 16-bit words
  std::vector<uint16_t> words;                   // width * height
};

struct TimFile {
  // Bits 0-1 the pixel mode; bit 3 is written from `clut` (set when it has a value) and the
  // other bits as they are.
  uint32_t flags = 2;
  std::optional<TimBlock> clut;
  TimBlock image;

  PixelMode Mode() const { return static_cast<PixelMode>(flags & 3); }
  // The image's size in texels (a 24-bit row's trailing byte of padding is no texel).
  int Width() const;
  int Height() const { return image.height; }
};

// The texels a 16-bit word holds in `mode`: 4, 2, or 1 (24-bit counted as 16-bit, as a page
// samples it). Never fails.
int TexelsPerWord(PixelMode mode);

// The words a row of `texels` texels takes in `mode`. Never fails.
int WordsForTexels(PixelMode mode, int texels);

// Reads a whole TIM file. Throws Failure (util/failure.h, status 1) with a sentence ("its
// identifier is not 0x10", "its image block runs past the end of the file", ...) for bytes
// that are not one; a block's length field is not trusted (the blocks follow each other by
// their sizes) and bytes after the image block are ignored.
TimFile DecodeTim(std::span<const uint8_t> bytes);

// The bytes of the file, block lengths computed. The caller keeps every block's words at
// width * height. Never fails.
std::vector<uint8_t> EncodeTim(const TimFile& tim);

// The texel at (x, y), inside the image: the CLUT index at 4-bit and 8-bit, the colour word at
// 16-bit, 0xBBGGRR at 24-bit. Never fails.
uint32_t TexelAt(const TimFile& tim, int x, int y);

// The image block's words for `width` x `height` texels given as TexelAt returns them, row by
// row. `texels` holds width * height values. Never fails.
std::vector<uint16_t> PackTexels(PixelMode mode, std::span<const uint32_t> texels, int width,
                                 int height);

// A 15-bit colour word as RGBA: 0x0000 is transparent (alpha 0, black), any other word opaque,
// each 5-bit channel v becoming v * 8 + v / 4 (bit 15 plays no part). Never fails.
void ColourToRgba(uint16_t word, uint8_t* rgba);

// The image as RGBA, 4-bit and 8-bit texels looked up in row `clutRow` of the CLUT; an index
// past the end of the row reads as the word 0 (transparent). Throws Failure (status 1) when the
// image needs a CLUT and has none, or `clutRow` is not one of its rows.
RgbaImage DecodeTimImage(const TimFile& tim, int clutRow);

// The texture page id of an image at frame-buffer (x, y): bits 0-3 x / 64, bit 4 y / 256,
// bits 7-8 the pixel mode. Never fails.
uint16_t TexturePageId(PixelMode mode, int x, int y);

// The CLUT id of a CLUT at (x, y): bits 0-5 x / 16, bits 6-15 y. Never fails.
uint16_t ClutId(int x, int y);

// Where an image at frame-buffer (x, y) starts within its texture page, in texels: the offset
// that a texture coordinate counted from the image's corner is moved by (mode 3 is sampled as
// 16-bit). Never fails.
struct PageOffset {
  int du = 0, dv = 0;
};
PageOffset PageOffsetOf(PixelMode mode, int x, int y);

// The texels the image spans along a page's width: its width, or its width in words at 24-bit
// (sampled as 16-bit). Never fails.
int PageTexels(const TimFile& tim);

}  // namespace tamrosk2::tmdtool

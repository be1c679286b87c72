// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/frame_buffer.h"

namespace tamrosk2::tmdtool {

// Copies the blocks of TIM images into the frame buffer and reads single texels back as colours.
// LoadTim stores each word and marks it as filled; SampleTexel then finds the word for a page
// position, goes through the CLUT for indexed pages, and expands the colour. Loading must come
// first, since a texel whose words were not filled is reported as not loaded.
Rgb ExpandColour(uint16_t word) {
  uint8_t rgba[4];
  ColourToRgba(word, rgba);
  return Rgb{rgba[0], rgba[1], rgba[2]};
}

FrameBuffer::FrameBuffer()
    : words_(size_t{kFrameBufferWidth} * kFrameBufferHeight, 0),
      loaded_(size_t{kFrameBufferWidth} * kFrameBufferHeight, 0) {}

Texel SampleTexel(const FrameBuffer& frameBuffer, const TexturePage& page, const ClutPosition& clut,
                  int u, int v) {
  u &= 255;
  v &= 255;
  int y = page.y + v;
  uint16_t colour;
  switch (page.pixelMode) {
    case 0:
    case 1: {
      // Four 4-bit or two 8-bit indices a word, the first in the lowest bits.
      int perWord = page.pixelMode == 0 ? 4 : 2;
      int bits = 16 / perWord;
      int x = page.x + u / perWord;
      if (!frameBuffer.Loaded(x, y)) return {};
      // On a 4-bit page u = 6 reads word page.x + 1, shifts it right by 4 * 2 = 8 bits and masks
      // with 15.
      unsigned index = (frameBuffer.Word(x, y) >> (bits * (u % perWord))) & ((1u << bits) - 1);
      if (!frameBuffer.Loaded(clut.x + int(index), clut.y)) return {};
      colour = frameBuffer.Word(clut.x + int(index), clut.y);
      break;
    }
    case 2:
      if (!frameBuffer.Loaded(page.x + u, y)) return {};
      colour = frameBuffer.Word(page.x + u, y);
      break;
    default:
      return {};
  }
  // The whole word is tested, so 0x8000, black with bit 15 set, still counts as a colour.
  if (colour == 0) return Texel{Texel::State::kTransparent, {}};
  return Texel{Texel::State::kColour, ExpandColour(colour)};
}

void LoadTim(const TimFile& tim, FrameBuffer& frameBuffer) {
  // The CLUT goes in first, so the image's words win where the two overlap.
  for (const TimBlock* block : {tim.clut ? &*tim.clut : nullptr, &tim.image}) {
    if (block == nullptr) continue;
    for (int row = 0; row < block->height; ++row) {
      for (int column = 0; column < block->width; ++column) {
        frameBuffer.Set(block->x + column, block->y + row,
                        block->words[size_t(row) * block->width + size_t(column)]);
      }
    }
  }
}

void LoadTim(std::span<const uint8_t> bytes, FrameBuffer& frameBuffer) {
  LoadTim(DecodeTim(bytes), frameBuffer);
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/frame_buffer.h"

#include "common/little_endian.h"

namespace tamrosk2::tmdtool {

Rgb ExpandColour(uint16_t word) {
  auto channel = [](unsigned value) { return static_cast<uint8_t>(value * 8 + value / 4); };
  return Rgb{channel(word & 31), channel((word >> 5) & 31), channel((word >> 10) & 31)};
}

FrameBuffer::FrameBuffer()
    : words_(size_t{kFrameBufferWidth} * kFrameBufferHeight, 0),
      loaded_(size_t{kFrameBufferWidth} * kFrameBufferHeight, 0) {}

bool FrameBuffer::Load(int x, int y, int width, int height, std::span<const uint8_t> words) {
  if (words.size() / 2 < size_t(width) * size_t(height)) return false;
  const uint8_t* p = words.data();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column, p += 2) {
      size_t at = Index(x + column, y + row);
      words_[at] = GetU16(p);
      loaded_[at] = 1;
    }
  }
  return true;
}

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
  if (colour == 0) return Texel{Texel::State::kTransparent, {}};
  return Texel{Texel::State::kColour, ExpandColour(colour)};
}

namespace {

struct Block {
  int x = 0, y = 0, width = 0, height = 0;
  std::span<const uint8_t> words;
};

// A block header (length, X, Y, width, height) and its width * height words at `at`.
std::optional<Block> ReadBlock(std::span<const uint8_t> bytes, size_t& at) {
  if (bytes.size() < 12 || at > bytes.size() - 12) return std::nullopt;
  const uint8_t* p = bytes.data() + at;
  Block block{GetU16(p + 4), GetU16(p + 6), GetU16(p + 8), GetU16(p + 10), {}};
  size_t wordBytes = 2 * size_t(block.width) * size_t(block.height);
  at += 12;
  if (wordBytes > bytes.size() - at) return std::nullopt;
  block.words = bytes.subspan(at, wordBytes);
  // The entries are skipped by their count, as the linker does when it reads the headers.
  at += wordBytes;
  return block;
}

}  // namespace

std::string LoadTim(std::span<const uint8_t> bytes, FrameBuffer& frameBuffer) {
  if (bytes.size() < 8) return "it is shorter than the 8-byte TIM header";
  if (GetU32(bytes.data()) != 0x10) return "its identifier is not 0x10";
  uint32_t flags = GetU32(bytes.data() + 4);
  size_t at = 8;
  std::optional<Block> clut;
  if (flags & 8) {
    clut = ReadBlock(bytes, at);
    if (!clut) return "its CLUT block runs past the end of the file";
  }
  std::optional<Block> image = ReadBlock(bytes, at);
  if (!image) return "its image block runs past the end of the file";
  if (clut) frameBuffer.Load(clut->x, clut->y, clut->width, clut->height, clut->words);
  frameBuffer.Load(image->x, image->y, image->width, image->height, image->words);
  return {};
}

}  // namespace tamrosk2::tmdtool

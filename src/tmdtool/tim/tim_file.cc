// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/tim_file.h"

#include "format/little_endian.h"
#include "format/tim_format.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

namespace {

// A block header and its width * height words at `at`.
std::optional<TimBlock> ReadBlock(std::span<const uint8_t> bytes, size_t& at) {
  // The subtraction is on the file's side, so a large `at` cannot wrap the sum; the first test
  // keeps that subtraction from going below zero when the file is shorter than one block header.
  if (bytes.size() < kTimBlockHeaderBytes || at > bytes.size() - kTimBlockHeaderBytes) {
    return std::nullopt;
  }
  TimBlockHeader header = GetTimBlockHeader(bytes.data() + at);
  TimBlock block{header.x, header.y, header.width, header.height, {}};
  // Widened before multiplying: 65535 x 65535 is past the range of int, to which two uint16_t
  // operands would be promoted.
  size_t count = size_t(block.width) * size_t(block.height);
  at += kTimBlockHeaderBytes;
  // Compared in words and before the resize, so a header claiming more than the file holds
  // allocates nothing. With 5 bytes left, 5 / 2 allows 2 words. `at` has already moved past the
  // header here, so a caller must give up on failure rather than retry from it.
  if (count > (bytes.size() - at) / 2) return std::nullopt;
  block.words.resize(count);
  for (size_t i = 0; i < count; ++i) block.words[i] = GetU16(bytes.data() + at + 2 * i);
  at += 2 * count;
  return block;
}

void WriteBlock(const TimBlock& block, std::vector<uint8_t>& out) {
  size_t at = out.size();
  out.resize(at + kTimBlockHeaderBytes + 2 * block.words.size());
  // Taken after the resize, which may move the buffer; only the offset `at` stays good across it.
  uint8_t* p = out.data() + at;
  PutTimBlockHeader({static_cast<uint32_t>(kTimBlockHeaderBytes + 2 * block.words.size()), block.x,
                     block.y, block.width, block.height},
                    p);
  p += kTimBlockHeaderBytes;
  for (uint16_t word : block.words) {
    PutU16(p, word);
    p += 2;
  }
}

// The byte at `index` of a row of little-endian words.
uint8_t RowByte(const uint16_t* row, size_t index) {
  // An even index is the low byte of its word, an odd one the high byte: index 3 is word 1 shifted
  // right by 8.
  return static_cast<uint8_t>(row[index / 2] >> (8 * (index % 2)));
}

}  // namespace

int ClutEntries(PixelMode mode) {
  return mode == PixelMode::k4Bit ? 16 : mode == PixelMode::k8Bit ? 256 : 0;
}

int TimFile::Width() const {
  // Multiplied before dividing, so the result rounds down just once: 5 words are 10 bytes, which
  // gives 3 texels and leaves one byte over.
  if (Mode() == PixelMode::k24Bit) return image.width * 2 / 3;
  return image.width * TexelsPerWord(Mode());
}

int TexelsPerWord(PixelMode mode) {
  return static_cast<int>(TimTexelsPerWord(static_cast<uint32_t>(mode)));
}

int WordsForTexels(PixelMode mode, int texels) {
  // 3 bytes a texel, 2 a word.
  if (mode == PixelMode::k24Bit) return (3 * texels + 1) / 2;
  // Rounds up, so a part-filled last word still counts: 5 texels at 4-bit take (5 + 3) / 4 = 2
  // words. The 24-bit case has to return earlier because TexelsPerWord counts it as one texel a
  // word.
  int perWord = TexelsPerWord(mode);
  return (texels + perWord - 1) / perWord;
}

TimFile DecodeTim(std::span<const uint8_t> bytes) {
  if (bytes.size() < kTimFileHeaderBytes) {
    throw Failure{kExitFailedCheck, "it is shorter than the 8-byte TIM header"};
  }
  TimFileHeader header = GetTimFileHeader(bytes.data());
  if (header.identifier != kTimIdentifier) {
    throw Failure{kExitFailedCheck, "its identifier is not 0x10"};
  }
  TimFile tim;
  tim.flags = header.flags;
  // ReadBlock moves this cursor past what it reads. The CLUT has to be read first, since its size
  // is what tells where the image block starts.
  size_t at = kTimFileHeaderBytes;
  if (header.HasClut()) {
    tim.clut = ReadBlock(bytes, at);
    if (!tim.clut) throw Failure{kExitFailedCheck, "its CLUT block runs past the end of the file"};
  }
  std::optional<TimBlock> image = ReadBlock(bytes, at);
  if (!image) throw Failure{kExitFailedCheck, "its image block runs past the end of the file"};
  tim.image = std::move(*image);
  return tim;
}

std::vector<uint8_t> EncodeTim(const TimFile& tim) {
  std::vector<uint8_t> out(kTimFileHeaderBytes);
  // The CLUT bit follows the optional, not the stored flags, so adding or removing a CLUT needs no
  // change to `flags`, and DecodeTim will look for exactly the blocks written below.
  PutTimFileHeader({kTimIdentifier, tim.clut ? tim.flags | kTimHasClut : tim.flags & ~kTimHasClut},
                   out.data());
  if (tim.clut) WriteBlock(*tim.clut, out);
  WriteBlock(tim.image, out);
  return out;
}

uint32_t TexelAt(const TimFile& tim, int x, int y) {
  // The stride is the width in words, not texels. Neither coordinate is checked, so the caller
  // keeps both inside Width() and Height().
  const uint16_t* row = tim.image.words.data() + size_t(y) * tim.image.width;
  switch (tim.Mode()) {
    case PixelMode::k4Bit:
      // Texel 5 is in word 1, shifted right by 4.
      return (row[x / 4] >> (4 * (x % 4))) & 15;
    case PixelMode::k8Bit:
      return (row[x / 2] >> (8 * (x % 2))) & 255;
    case PixelMode::k16Bit:
      return row[x];
    case PixelMode::k24Bit:
      break;
  }
  // A 24-bit texel can straddle words: texel 1 is bytes 3 to 5, the high byte of word 1 and both
  // bytes of word 2. Going byte by byte through RowByte avoids treating odd and even texels apart.
  size_t at = 3 * size_t(x);
  return RowByte(row, at) | RowByte(row, at + 1) << 8 | uint32_t{RowByte(row, at + 2)} << 16;
}

std::vector<uint16_t> PackTexels(PixelMode mode, std::span<const uint32_t> texels, int width,
                                 int height) {
  size_t rowWords = size_t(WordsForTexels(mode, width));
  // The zero fill matters: the 4-bit, 8-bit and 24-bit cases OR their bits into the words, and
  // texels or bytes left over at a row's end stay 0.
  std::vector<uint16_t> words(rowWords * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = texels.data() + size_t(y) * size_t(width);
    uint16_t* row = words.data() + size_t(y) * rowWords;
    for (int x = 0; x < width; ++x) {
      uint32_t value = in[x];
      switch (mode) {
        case PixelMode::k4Bit:
          // The mask keeps an oversized value out of its neighbours: 17 is stored as 1 instead of
          // setting a bit of the next texel.
          row[x / 4] = static_cast<uint16_t>(row[x / 4] | (value & 15) << (4 * (x % 4)));
          break;
        case PixelMode::k8Bit:
          row[x / 2] = static_cast<uint16_t>(row[x / 2] | (value & 255) << (8 * (x % 2)));
          break;
        case PixelMode::k16Bit:
          row[x] = static_cast<uint16_t>(value);
          break;
        case PixelMode::k24Bit:
          for (size_t k = 0; k < 3; ++k) {
            // The same byte positions that TexelAt reads, with red, the lowest byte of the value,
            // going first.
            size_t at = 3 * size_t(x) + k;
            uint32_t byte = (value >> (8 * k)) & 255;
            row[at / 2] = static_cast<uint16_t>(row[at / 2] | byte << (8 * (at % 2)));
          }
          break;
      }
    }
  }
  return words;
}

void ColourToRgba(uint16_t word, uint8_t* rgba) {
  // Spreads 0-31 over the full 0-255: 31 gives 248 + 7 = 255 and 16 gives 128 + 4 = 132. Shifting
  // the result right by 3 gives the 5-bit value back.
  auto channel = [](unsigned value) { return static_cast<uint8_t>(value * 8 + value / 4); };
  rgba[0] = channel(word & 31);
  rgba[1] = channel((word >> 5) & 31);
  rgba[2] = channel((word >> 10) & 31);
  // The whole word is tested, not the three channels, so 0x8000 is opaque black while 0x0000 is
  // transparent.
  rgba[3] = word == 0 ? 0 : 255;
}

RgbaImage DecodeTimImage(const TimFile& tim, int clutRow) {
  PixelMode mode = tim.Mode();
  const uint16_t* clut = nullptr;
  int clutWidth = 0;
  // The direct-colour modes skip this, so for them `clutRow` is ignored and may be any number.
  if (mode == PixelMode::k4Bit || mode == PixelMode::k8Bit) {
    if (!tim.clut) throw Failure{kExitFailedCheck, "its image needs a CLUT and the file has none"};
    if (clutRow < 0 || clutRow >= tim.clut->height) {
      throw Failure{kExitFailedCheck, "its CLUT has " + std::to_string(tim.clut->height) +
                                          " row(s), not a row " + std::to_string(clutRow)};
    }
    clutWidth = tim.clut->width;
    clut = tim.clut->words.data() + size_t(clutRow) * size_t(clutWidth);
  }
  RgbaImage out = RgbaImage::Blank(tim.Width(), tim.Height());
  uint8_t* p = out.rgba.data();
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x, p += 4) {
      uint32_t texel = TexelAt(tim, x, y);
      switch (mode) {
        case PixelMode::k4Bit:
        case PixelMode::k8Bit:
          // The row is as wide as the file says, which may be less than the mode can index. Texel
          // 20 against a 16-entry row gives word 0 here instead of reading into the next row or
          // past the words.
          ColourToRgba(texel < uint32_t(clutWidth) ? clut[texel] : 0, p);
          break;
        case PixelMode::k16Bit:
          ColourToRgba(static_cast<uint16_t>(texel), p);
          break;
        case PixelMode::k24Bit:
          p[0] = static_cast<uint8_t>(texel);
          p[1] = static_cast<uint8_t>(texel >> 8);
          p[2] = static_cast<uint8_t>(texel >> 16);
          p[3] = 255;
          break;
      }
    }
  }
  return out;
}

uint16_t TexturePageId(PixelMode mode, int x, int y) {
  return TimTexturePageId(static_cast<uint32_t>(mode), static_cast<uint32_t>(x),
                          static_cast<uint32_t>(y));
}

uint16_t ClutId(int x, int y) {
  // A CLUT at (0, 480) has the id 480 x 64 = 0x7800.
  return TimClutId(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

PageOffset PageOffsetOf(PixelMode mode, int x, int y) {
  // A 4-bit image at (650, 480) starts 10 words into the page at X 640, so du is 10 x 4 = 40, and
  // dv is 480 - 256 = 224.
  return PageOffset{
      static_cast<int>(TimPageU(static_cast<uint32_t>(mode), static_cast<uint32_t>(x))),
      static_cast<int>(TimPageV(static_cast<uint32_t>(y)))};
}

int PageTexels(const TimFile& tim) {
  // For a 24-bit image 30 words wide, Width() is 20 but the page is crossed for 30 texels.
  return tim.Mode() == PixelMode::k24Bit ? tim.image.width : tim.Width();
}

}  // namespace tamrosk2::tmdtool

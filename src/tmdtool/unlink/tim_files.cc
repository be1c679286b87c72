// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/tim_files.h"

#include "common/little_endian.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr size_t kFileHeaderBytes = 8;
constexpr size_t kBlockHeaderBytes = 12;
constexpr uint32_t kClutFlag = 8;

// Texels per 16-bit frame-buffer word: 4 for 4-bit, 2 for 8-bit, 1 for 16-bit images (and for
// pixel mode 3, which is sampled as 16-bit).
uint32_t TexelsPerWord(uint32_t pixelMode) { return pixelMode == 0 ? 4 : pixelMode == 1 ? 2 : 1; }

void PutBlockHeader(std::vector<uint8_t>& out, uint32_t x, uint32_t y, uint32_t width,
                    uint32_t height) {
  size_t at = out.size();
  out.resize(at + kBlockHeaderBytes);
  PutU32(&out[at], static_cast<uint32_t>(kBlockHeaderBytes + 2 * width * height));
  PutU16(&out[at + 4], x);
  PutU16(&out[at + 6], y);
  PutU16(&out[at + 8], width);
  PutU16(&out[at + 10], height);
}

void PutWord(std::vector<uint8_t>& out, uint16_t word) {
  out.push_back(static_cast<uint8_t>(word));
  out.push_back(static_cast<uint8_t>(word >> 8));
}

}  // namespace

std::optional<TimIds> ReadTimIds(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < kFileHeaderBytes) {
    error = "it is shorter than the 8-byte TIM header";
    return std::nullopt;
  }
  uint32_t flags = GetU32(bytes.data() + 4);
  uint64_t at = kFileHeaderBytes;
  TimIds ids;
  if (flags & kClutFlag) {
    if (bytes.size() - at < kBlockHeaderBytes) {
      error = "its CLUT block header is cut short";
      return std::nullopt;
    }
    const uint8_t* clut = bytes.data() + at;
    ids.clut = static_cast<uint16_t>((GetU16(clut + 6) << 6) | ((GetU16(clut + 4) >> 4) & 63));
    // The entries are skipped by the header's count, as the linker does.
    at += kBlockHeaderBytes + 2 * uint64_t{GetU16(clut + 8)} * GetU16(clut + 10);
  }
  if (at > bytes.size() || bytes.size() - at < kBlockHeaderBytes) {
    error = "its image block header lies past the end of the file";
    return std::nullopt;
  }
  const uint8_t* image = bytes.data() + at;
  uint32_t x = GetU16(image + 4), y = GetU16(image + 6);
  uint32_t pixelMode = flags & 3;
  ids.texturePage =
      static_cast<uint16_t>((pixelMode << 7) | (((y >> 8) & 1) << 4) | ((x >> 6) & 15));
  ids.offsetU = (x & 63) * TexelsPerWord(pixelMode);
  ids.offsetV = y & 255;
  ids.widthTexels = GetU16(image + 8) * TexelsPerWord(pixelMode);
  ids.height = GetU16(image + 10);
  return ids;
}

std::vector<uint8_t> SmallTim(uint16_t texturePage, uint16_t clut) {
  constexpr uint16_t kDark = 0x294A, kLight = 0x5EF7;  // two greys, neither transparent
  constexpr uint32_t kSide = 16;
  uint32_t pixelMode = (texturePage >> 7) & 3;
  bool withClut = pixelMode < 2 || clut != 0;
  std::vector<uint8_t> out(kFileHeaderBytes);
  PutU32(&out[0], 0x10);
  PutU32(&out[4], pixelMode | (withClut ? kClutFlag : 0));
  if (withClut) {
    uint32_t entries = pixelMode == 1 ? 256 : 16;
    PutBlockHeader(out, (clut & 63u) * 16, clut >> 6, entries, 1);
    for (uint32_t i = 0; i < entries; ++i) PutWord(out, i == 1 ? kLight : kDark);
  }
  uint32_t perWord = TexelsPerWord(pixelMode);
  uint32_t width = kSide / perWord;
  PutBlockHeader(out, (texturePage & 15u) * 64, ((texturePage >> 4) & 1u) * 256, width, kSide);
  for (uint32_t row = 0; row < kSide; ++row) {
    for (uint32_t column = 0; column < width; ++column) {
      // A checker of 4 x 4 texels: CLUT index or colour 1 on the light squares.
      uint16_t word = 0;
      for (uint32_t t = 0; t < perWord; ++t) {
        uint32_t u = column * perWord + t;
        bool light = ((u / 4) + (row / 4)) % 2 == 1;
        if (perWord == 1) {
          word = light ? kLight : kDark;
        } else {
          word = static_cast<uint16_t>(word | ((light ? 1u : 0u) << (t * (16 / perWord))));
        }
      }
      PutWord(out, word);
    }
  }
  return out;
}

}  // namespace tamrosk2::tmdtool

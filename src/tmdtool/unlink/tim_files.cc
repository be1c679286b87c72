// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/tim_files.h"

#include "format/tim_format.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

TimIds ReadTimIds(std::span<const uint8_t> bytes) {
  TimFile tim = DecodeTim(bytes);
  // Without a CLUT block the linker takes CLUT id 0.
  uint16_t clut = tim.clut ? TimClutId(tim.clut->x, tim.clut->y) : 0;
  TextureEntry entry =
      TimTextureEntry(static_cast<uint32_t>(tim.Mode()), tim.image.x, tim.image.y, clut);
  TimIds ids;
  ids.texturePage = entry.texturePage;
  ids.clut = entry.clut;
  ids.offsetU = entry.uOffset;
  ids.offsetV = entry.vOffset;
  ids.widthTexels = static_cast<uint32_t>(PageTexels(tim));
  ids.height = tim.image.height;
  return ids;
}

std::vector<uint8_t> SmallTim(uint16_t texturePage, uint16_t clut) {
  constexpr uint16_t kDark = 0x294A, kLight = 0x5EF7;  // two greys, neither transparent
  constexpr int kSide = 16;
  TexturePage page = DecodeTexturePage(texturePage);
  TimFile tim;
  PixelMode mode = static_cast<PixelMode>(page.pixelMode);
  tim.flags = static_cast<uint32_t>(mode);
  bool indexed = mode == PixelMode::k4Bit || mode == PixelMode::k8Bit;
  if (indexed || clut != 0) {
    int entries = indexed ? ClutEntries(mode) : 16;
    std::vector<uint16_t> words(size_t(entries), kDark);
    words[1] = kLight;
    ClutPosition at = DecodeClut(clut);
    tim.clut = TimBlock{static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y),
                        static_cast<uint16_t>(entries), 1, std::move(words)};
  }
  // A checker of 4 x 4 squares: CLUT index 1 or the light grey on the light ones. A 24-bit page
  // is sampled as 16-bit, so its image is one of 16-bit words.
  PixelMode packed = mode == PixelMode::k24Bit ? PixelMode::k16Bit : mode;
  std::vector<uint32_t> texels;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      bool light = (x / 4 + y / 4) % 2 == 1;
      texels.push_back(indexed ? (light ? 1u : 0u) : (light ? kLight : kDark));
    }
  }
  tim.image.x = static_cast<uint16_t>(page.x);
  tim.image.y = static_cast<uint16_t>(page.y);
  tim.image.width = static_cast<uint16_t>(WordsForTexels(packed, kSide));
  tim.image.height = kSide;
  tim.image.words = PackTexels(packed, texels, kSide, kSide);
  return EncodeTim(tim);
}

}  // namespace tamrosk2::tmdtool

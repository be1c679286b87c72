// SPDX-License-Identifier: GPL-3.0-or-later
// Which TIM image a textured packet uses: the page and CLUT its blocks give, the page's blend
// bits and a 16-bit page's CLUT picking no other.
#include "tmdtool/tim/texture_key.h"

#include <gtest/gtest.h>

namespace tamrosk2::tmdtool {
namespace {

DecodedPacket Textured(uint16_t page, uint16_t clut) {
  DecodedPacket packet;
  packet.hasTexture = true;
  packet.texturePage = page;
  packet.clut = clut;
  return packet;
}

// A TIM file of `mode` with its image at (x, y) and, for clutX >= 0, a CLUT block at
// (clutX, clutY).
TimFile Image(PixelMode mode, uint16_t x, uint16_t y, int clutX = -1, uint16_t clutY = 480) {
  TimFile tim;
  tim.flags = static_cast<uint32_t>(mode);
  tim.image = TimBlock{x, y, 4, 4, std::vector<uint16_t>(16)};
  if (clutX >= 0) tim.clut = TimBlock{uint16_t(clutX), clutY, 16, 1, std::vector<uint16_t>(16)};
  return tim;
}

TEST(TmdtoolTextureKey, APacketUsesTheImageItsPageAndClutPick) {
  struct Case {
    const char* name;
    TimFile tim;
    DecodedPacket packet;
    bool uses;
  };
  const Case cases[] = {
      {"4-bit, inside its page", Image(PixelMode::k4Bit, 656, 32, 0), Textured(0x000A, 0x7800),
       true},
      {"blend bits 5-6", Image(PixelMode::k4Bit, 656, 32, 0), Textured(0x006A, 0x7800), true},
      {"another CLUT", Image(PixelMode::k4Bit, 656, 32, 16), Textured(0x000A, 0x7800), false},
      {"another page", Image(PixelMode::k4Bit, 704, 0, 0), Textured(0x000A, 0x7800), false},
      {"another pixel mode", Image(PixelMode::k8Bit, 640, 0, 0), Textured(0x000A, 0x7800), false},
      {"8-bit, lower half", Image(PixelMode::k8Bit, 704, 256, 16, 481), Textured(0x009B, 0x7841),
       true},
      {"16-bit: no CLUT used", Image(PixelMode::k16Bit, 640, 0, 0), Textured(0x010A, 0x1234), true},
      {"16-bit without a CLUT block", Image(PixelMode::k16Bit, 640, 0), Textured(0x010A, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextureKeyOf(c.packet) == TextureKeyOf(c.tim), c.uses) << c.name;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/texture_key.h"

#include "format/tim_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Bits 0-3 X, bit 4 Y, bits 7-8 the pixel mode: the blend bits (5-6) pick no other texels.
constexpr uint16_t kPagePlace = 0x019F;

}  // namespace

TextureKey TextureKeyOf(const DecodedPacket& packet) {
  TexturePage page = DecodeTexturePage(packet.texturePage);
  return TextureKey{static_cast<uint16_t>(packet.texturePage & kPagePlace),
                    page.pixelMode == 2 ? uint16_t{0} : packet.clut};
}

TextureKey TextureKeyOf(const TimFile& tim) {
  bool clut = tim.clut && tim.Mode() != PixelMode::k16Bit;
  return TextureKey{TexturePageId(tim.Mode(), tim.image.x, tim.image.y),
                    clut ? ClutId(tim.clut->x, tim.clut->y) : uint16_t{0}};
}

}  // namespace tamrosk2::tmdtool

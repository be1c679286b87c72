// SPDX-License-Identifier: GPL-3.0-or-later
// What picks the texels a textured packet samples: its texture page and its CLUT. A TIM image
// is used by the packets whose page and CLUT are the ones its blocks' positions give, the
// texture look-up that every command drawing or exporting textures shares.
#pragma once

#include <cstdint>

#include "format/packet_decoder.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// A texture page without its blend bits, and the CLUT of a 4-bit or 8-bit page (0 otherwise).
struct TextureKey {
  uint16_t page = 0;
  uint16_t clut = 0;
  auto operator<=>(const TextureKey&) const = default;
};

// The key of a textured packet. Never fails.
TextureKey TextureKeyOf(const DecodedPacket& packet);

// The key of the packets that use `tim`: the page id of its image's corner and the CLUT id of
// its CLUT block (0 for a 16-bit image or one without a CLUT block). Never fails.
TextureKey TextureKeyOf(const TimFile& tim);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// TIM images as an RSD set needs them: the texture page id and CLUT id that the linker reads
// from a TIM file's headers, where the image lies within its texture page, and a small TIM
// file whose headers give a chosen pair of ids.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tamrosk2::tmdtool {

// What the linker takes from a TIM file's headers, and the image's place in its page.
struct TimIds {
  uint16_t texturePage = 0;
  uint16_t clut = 0;  // 0 for a file without a CLUT block
  // The image's corner within its texture page in texels, which the linker adds to the MAT
  // file's texture coordinates, and its size in texels.
  uint32_t offsetU = 0, offsetV = 0;
  uint32_t widthTexels = 0, height = 0;
};

// The ids of a TIM file, read as the linker reads them. Throws DecodeTim's Failure (status 1,
// with the reason) when the file is no whole TIM image.
TimIds ReadTimIds(std::span<const uint8_t> bytes);

// A TIM file of 16 x 16 texels in a checker of two greys whose headers give `texturePage`
// and `clut`: the image at the page's corner in the page's pixel mode, and a CLUT block at the
// CLUT id's place (left out for a direct-colour page with CLUT id 0, which the linker reads
// as 0 all the same). Bits 5-6 and 9-15 of the page id, which no image gives, are ignored.
// Never fails.
std::vector<uint8_t> SmallTim(uint16_t texturePage, uint16_t clut);

}  // namespace tamrosk2::tmdtool

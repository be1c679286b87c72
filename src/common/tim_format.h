// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed parts of a TIM file, which the linker's texture table reads and tmdtool's codec
// reads and writes: an 8-byte header (the identifier 0x10 and a flag word whose bit 3
// announces a CLUT block), then the CLUT block, if any, and the image block, each behind a
// 12-byte header (its length in bytes, header included, then its frame-buffer X and Y and its
// width and height in 16-bit words and lines, each 16 bits).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrosk2 {

inline constexpr uint32_t kTimIdentifier = 0x10;
inline constexpr size_t kTimFileHeaderBytes = 8;
inline constexpr uint32_t kTimHasClut = 8;  // in the flag word
inline constexpr size_t kTimBlockHeaderBytes = 12;

}  // namespace tamrosk2

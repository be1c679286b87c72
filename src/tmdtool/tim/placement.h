// SPDX-License-Identifier: GPL-3.0-or-later
// Where a TIM image and its CLUT lie in the frame buffer, and whether they lie where a texture
// can use them: inside the 1024 x 512 words, the CLUT on a 16-word boundary and clear of the
// image, and a texture (a 4-, 8- or 16-bit image) within one 256 x 256-texel texture page. A
// 24-bit image is no texture (no page samples it as such), so only the frame buffer bounds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// A rectangle of frame-buffer words.
struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
  // True when the two share a word. Never fails.
  bool Overlaps(const FrameRect& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
           other.y < y + height;
  }
  // True when it lies inside the frame buffer. Never fails.
  bool InsideFrameBuffer() const {
    return x + width <= kFrameBufferWidth && y + height <= kFrameBufferHeight;
  }
  // "X,Y WxH". Never fails.
  std::string Text() const;
};

FrameRect ImageRect(const TimFile& tim);
std::optional<FrameRect> ClutRect(const TimFile& tim);

// True when a 4-, 8- or 16-bit image runs past the right or bottom edge of the texture page
// that holds its corner; false for a 24-bit image, which is no texture. Never fails.
bool TextureCrossesPage(const TimFile& tim);

// How a rectangle of `width` x `height` words at (x, y) runs past the edge of the frame
// buffer, as the words that follow its name ("runs past the right edge of the 1024 x 512
// frame buffer (X 1000 + 25 words = 1025 > 1024)"), or an empty string when it lies inside.
// Counts in 64 bits, so that any size a PNG header gives is told right. Never fails.
std::string PastFrameBufferEdge(int64_t x, int64_t y, int64_t width, int64_t height);

// The first rule that the image and CLUT break, with its numbers, as a sentence ("the CLUT's
// X (8) is not a multiple of 16, ..."), or an empty string when they break none;
// `allowPageCross` accepts a texture that crosses a page (one that is used as no texture).
// Never fails.
std::string CheckPlacement(const TimFile& tim, bool allowPageCross);

}  // namespace tamrosk2::tmdtool

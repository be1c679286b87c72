// SPDX-License-Identifier: GPL-3.0-or-later
// Where a TIM image and its CLUT lie in the frame buffer, and whether they lie where a texture
// can use them: inside the 1024 x 512 words, the CLUT on a 16-word boundary and clear of the
// image, and the image within one 256 x 256-texel texture page.
#pragma once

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

// True when the image runs past the right or bottom edge of the texture page that holds its
// corner. Never fails.
bool CrossesPage(const TimFile& tim);

// The first reason why the image and CLUT do not lie where a texture can use them, as a
// sentence ("the CLUT's X (8) is not a multiple of 16"), or an empty string when they do;
// `allowPageCross` accepts an image that crosses a page (one that is not a texture).
std::string CheckPlacement(const TimFile& tim, bool allowPageCross);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/placement.h"

namespace tamrosk2::tmdtool {

// Turns the positions and sizes in a TIM's block headers into rectangles of words and tests them
// in a fixed order: the image's bounds, then the CLUT's bounds, alignment and overlap, and last
// the page edge. CheckPlacement returns at the first test that fails, so one sentence comes back
// even when several would apply. The page test alone counts in texels, since how many a word holds
// depends on the pixel mode.
std::string FrameRect::Text() const {
  return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
         std::to_string(height);
}

FrameRect ImageRect(const TimFile& tim) {
  return FrameRect{tim.image.x, tim.image.y, tim.image.width, tim.image.height};
}

std::optional<FrameRect> ClutRect(const TimFile& tim) {
  if (!tim.clut) return std::nullopt;
  return FrameRect{tim.clut->x, tim.clut->y, tim.clut->width, tim.clut->height};
}

bool CrossesPage(const TimFile& tim) {
  // With du 40, an image 216 texels wide ends exactly at the edge and passes; 217 crosses.
  PageOffset offset = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
  return offset.du + PageTexels(tim) > 256 || offset.dv + tim.Height() > 256;
}

std::string CheckPlacement(const TimFile& tim, bool allowPageCross) {
  FrameRect image = ImageRect(tim);
  if (!image.InsideFrameBuffer()) {
    return "the image (" + image.Text() + " words) does not fit in the 1024 x 512 frame buffer";
  }
  if (std::optional<FrameRect> clut = ClutRect(tim)) {
    if (!clut->InsideFrameBuffer()) {
      return "the CLUT (" + clut->Text() + " words) does not fit in the 1024 x 512 frame buffer";
    }
    if (clut->x % 16 != 0) {
      return "the CLUT's X (" + std::to_string(clut->x) + ") is not a multiple of 16";
    }
    // Touching is allowed: a CLUT over words 624-639 is clear of an image starting at 640.
    if (clut->Overlaps(image)) {
      return "the CLUT (" + clut->Text() + ") overlaps the image (" + image.Text() + ")";
    }
  }
  if (!allowPageCross && CrossesPage(tim)) {
    PageOffset offset = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
    return "the image (" + std::to_string(tim.Width()) + "x" + std::to_string(tim.Height()) +
           " texels from texel " + std::to_string(offset.du) + "," + std::to_string(offset.dv) +
           " of its texture page) crosses the edge of the 256 x 256-texel page";
  }
  return {};
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the frame buffer: one pixel a 16-bit word, the images decoded in place, the
// CLUTs as their colours, texture pages as a faint checkerboard, and every rectangle outlined.
#pragma once

#include <vector>

#include "tmdtool/image/rgba_image.h"
#include "tmdtool/tim/placement.h"

namespace tamrosk2::tmdtool {

struct MapArea {
  enum class Kind { kImage, kClut, kDisplay };
  FrameRect rect;
  Kind kind = Kind::kImage;
  bool faulty = false;  // outlined in red
};

// The 1024 x 512 picture, opaque. A word of a 4-bit or 8-bit image shows the mean colour of
// the opaque texels it holds (through CLUT row 0), a 24-bit word the texel its first byte
// belongs to; transparent texels and parts outside the frame buffer are not drawn; outlines
// lie just outside their rectangles (images yellow, CLUTs cyan, display areas magenta).
// Never fails.
RgbaImage DrawVramMap(const std::vector<TimFile>& tims, const std::vector<MapArea>& areas);

}  // namespace tamrosk2::tmdtool

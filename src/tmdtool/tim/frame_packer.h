// SPDX-License-Identifier: GPL-3.0-or-later
// Places texture images and their CLUTs in a region of the frame buffer, without overlap and
// without an image crossing a texture page: the CLUTs in rows at the region's bottom, the
// images above them, largest first, each at the first free place from the top left.
#pragma once

#include <optional>
#include <vector>

#include "tmdtool/tim/placement.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// One image to place: its size in frame-buffer words and lines, its pixel mode (which says how
// many texels a word holds) and the entries of its CLUT (0 for none).
struct PackItem {
  int words = 0, height = 0;
  PixelMode mode = PixelMode::k16Bit;
  int clutEntries = 0;
};

struct PackPlace {
  int x = 0, y = 0;          // the image's
  int clutX = 0, clutY = 0;  // its CLUT's, when it has one
};

struct PackResult {
  std::vector<PackPlace> places;  // one per item, in the items' order
  int clutRows = 0;               // rows at the region's bottom that the CLUTs take
};

// Places every item in `region`. Returns nullopt, with the index of the first item that did
// not fit (its image, or its CLUT) in `failed`, when they do not all fit. Never fails otherwise.
std::optional<PackResult> PackFrameBuffer(const std::vector<PackItem>& items,
                                          const FrameRect& region, size_t& failed);

}  // namespace tamrosk2::tmdtool

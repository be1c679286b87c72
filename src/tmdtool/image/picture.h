// SPDX-License-Identifier: GPL-3.0-or-later
// An 8-bit RGB picture in memory, the form in which the renderer hands its pictures to the PNG
// files: row by row from the top, 3 bytes a pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/rgb.h"

namespace tamrosk2::tmdtool {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // row by row, top row first, 3 bytes a pixel
  // The pixel at (x, y); the caller keeps x and y inside the picture.
  Rgb At(int x, int y) const {
    const uint8_t* p = rgb.data() + 3 * (size_t(y) * size_t(width) + size_t(x));
    return Rgb{p[0], p[1], p[2]};
  }
};

}  // namespace tamrosk2::tmdtool

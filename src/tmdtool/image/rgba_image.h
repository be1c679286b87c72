// SPDX-License-Identifier: GPL-3.0-or-later
// An 8-bit RGBA image in memory, the form in which pictures pass between the PNG files, the
// TIM codec and the parts: row by row from the top, 4 bytes a pixel. An image read from an
// indexed file also keeps its palette indices, so that a converter can keep the palette's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrosk2::tmdtool {

struct RgbaImage {
  // A `width` x `height` image of transparent black pixels, not indexed. Without the memory for
  // it, throws std::bad_alloc.
  static RgbaImage Blank(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(image.PixelCount() * 4);
    return image;
  }

  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes: red, green, blue, alpha
  // Only for an indexed image: width * height indices into `palette`, and the palette as
  // RGBA entries (4 bytes each, at most 256 entries). Both empty otherwise.
  std::vector<uint8_t> indices;
  std::vector<uint8_t> palette;

  bool Indexed() const { return !palette.empty(); }
  int PaletteSize() const { return static_cast<int>(palette.size() / 4); }
  size_t PixelCount() const { return size_t(width) * size_t(height); }
  // The 4 bytes of pixel (x, y); the caller keeps x and y inside the image.
  const uint8_t* At(int x, int y) const {
    return rgba.data() + 4 * (size_t(y) * size_t(width) + size_t(x));
  }
};

}  // namespace tamrosk2::tmdtool

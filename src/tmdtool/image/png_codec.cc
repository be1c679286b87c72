// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/image/png_codec.h"

#include <png.h>

#include <cstring>

namespace tamrosk2::tmdtool {

std::optional<std::vector<uint8_t>> EncodePng(const Picture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t bytes = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, picture.rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<uint8_t> out(bytes);
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, picture.rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  out.resize(bytes);
  return out;
}

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  // Pictures this program reads are its own; 64 M pixels is far past any of them.
  if (uint64_t{image.width} * image.height > (uint64_t{1} << 26)) {
    error = "the picture is too large";
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color background = {0, 0, 0};
  if (!png_image_finish_read(&image, &background, picture.rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/image/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tamrosk2::tmdtool {

namespace {

std::optional<std::vector<uint8_t>> Encode(int width, int height, png_uint_32 format,
                                           const uint8_t* pixels, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t bytes = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels, 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<uint8_t> out(bytes);
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels, 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  out.resize(bytes);
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(const Picture& picture, std::string& error) {
  return Encode(picture.width, picture.height, PNG_FORMAT_RGB, picture.rgb.data(), error);
}

std::optional<std::vector<uint8_t>> EncodePngRgba(const RgbaImage& image, std::string& error) {
  size_t count = image.PixelCount();
  bool opaque = true;
  for (size_t i = 0; i < count && opaque; ++i) opaque = image.rgba[4 * i + 3] == 255;
  if (!opaque) return Encode(image.width, image.height, PNG_FORMAT_RGBA, image.rgba.data(), error);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[3 * i], &image.rgba[4 * i], 3);
  return Encode(image.width, image.height, PNG_FORMAT_RGB, rgb.data(), error);
}

std::optional<RgbaImage> DecodePngRgba(std::span<const uint8_t> bytes,
                                       const std::function<std::string(const PngHeader&)>& accept,
                                       std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  bool indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  PngHeader header{static_cast<int>(std::min<png_uint_32>(image.width, INT32_MAX)),
                   static_cast<int>(std::min<png_uint_32>(image.height, INT32_MAX)),
                   indexed ? static_cast<int>(image.colormap_entries) : 0};
  if (std::string refusal = accept(header); !refusal.empty()) {
    error = refusal;
    png_image_free(&image);
    return std::nullopt;
  }
  RgbaImage out;
  out.width = header.width;
  out.height = header.height;
  size_t count = out.PixelCount();
  out.rgba.resize(count * 4);
  bool done;
  if (indexed) {
    // Read as indices and a colour map: libpng keeps a palette's entries in their order.
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    out.indices.resize(count);
    out.palette.resize(PNG_IMAGE_COLORMAP_SIZE(image));
    done = png_image_finish_read(&image, nullptr, out.indices.data(), 0, out.palette.data()) != 0;
    out.palette.resize(size_t(image.colormap_entries) * 4);
    for (size_t i = 0; done && i < count; ++i) {
      if (out.indices[i] >= image.colormap_entries) {
        done = false;
        std::strcpy(image.message, "a pixel's index lies outside the palette");
        break;
      }
      std::memcpy(&out.rgba[4 * i], &out.palette[4 * size_t(out.indices[i])], 4);
    }
  } else {
    image.format = PNG_FORMAT_RGBA;
    done = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
  }
  if (!done) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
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

// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files through libpng: written with its full interface and memory from operator new (its
// long jumps stay inside png_codec.cc, over frames that hold nothing with a destructor), read
// with its simplified interface, which reports failures by return value. Each function throws
// std::bad_alloc when memory runs out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/image/picture.h"
#include "tmdtool/image/rgba_image.h"

namespace tamrosk2::tmdtool {

// The picture as the bytes of an 8-bit RGB PNG file. Returns nullopt, with libpng's reason in
// `error`, when libpng cannot encode it.
std::optional<std::vector<uint8_t>> EncodePng(const Picture& picture, std::string& error);

// A PNG file's pixels as 8-bit RGB (any colour type and depth is converted; transparency is
// dropped). Returns nullopt, with libpng's reason in `error`, for bytes that are not a PNG file.
std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, std::string& error);

// What a PNG file's header says, before any pixel is decoded.
struct PngHeader {
  int width = 0, height = 0;
  int paletteSize = 0;  // entries of an indexed file's palette; 0 for other colour types
};

// A PNG file as 8-bit RGBA (any colour type and depth converted, colours to sRGB); an indexed
// file also gives its indices and palette in their own order. `accept` sees the header first
// and returns a reason to refuse the image (then nothing is decoded), or an empty string.
// Returns nullopt with libpng's reason, or that of `accept`, in `error`.
std::optional<RgbaImage> DecodePngRgba(std::span<const uint8_t> bytes,
                                       const std::function<std::string(const PngHeader&)>& accept,
                                       std::string& error);

// The image as the bytes of an 8-bit PNG file: RGB when every pixel is opaque, else RGBA.
// Returns nullopt with libpng's reason in `error` when libpng cannot encode it.
std::optional<std::vector<uint8_t>> EncodePngRgba(const RgbaImage& image, std::string& error);

}  // namespace tamrosk2::tmdtool

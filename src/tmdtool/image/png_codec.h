// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files through libpng: written with its full interface and memory from operator new (its
// long jumps stay inside png_codec.cc, over frames that hold nothing with a destructor), read
// with its simplified interface, which reports failures by return value; an interlaced file's
// rows are read first through the full interface, as the simplified one gets some of them
// wrong. Each function throws std::bad_alloc when memory runs out, and Failure
// (util/failure.h) with libpng's reason when libpng fails.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/image/picture.h"
#include "tmdtool/image/rgba_image.h"

namespace tamrosk2::tmdtool {

// The picture as the bytes of an 8-bit RGB PNG file. Throws Failure (status 2) with libpng's
// reason when libpng cannot encode it.
std::vector<uint8_t> EncodePng(const Picture& picture);

// A PNG file's pixels as 8-bit RGB (any colour type and depth is converted; transparency is
// dropped). Throws Failure (status 1) with libpng's reason for bytes that are not a PNG file.
Picture DecodePng(std::span<const uint8_t> bytes);

// What a PNG file's header says, before any pixel is decoded.
struct PngHeader {
  int width = 0, height = 0;
  int paletteSize = 0;  // entries of an indexed file's palette; 0 for other colour types
};

// A PNG file as 8-bit RGBA (any colour type and depth converted, colours to sRGB); an indexed
// file also gives its indices and palette in their own order. `accept` sees the header first
// and returns a reason to refuse the image (then nothing is decoded), or an empty string.
// Throws Failure (status 1) with libpng's reason, or that of `accept`.
using PngAccept = std::function<std::string(const PngHeader&)>;
RgbaImage DecodePngRgba(std::span<const uint8_t> bytes, const PngAccept& accept);

// The image as the bytes of an 8-bit PNG file: RGB when every pixel is opaque, else RGBA.
// Throws Failure (status 2) with libpng's reason when libpng cannot encode it.
std::vector<uint8_t> EncodePngRgba(const RgbaImage& image);

// The picture or image written to `path` in `files` as a PNG file, whole or not at all
// (util/file_io). Throws Failure (status 2) when it cannot be encoded ("the picture cannot be
// encoded: " and libpng's reason) or the file cannot be written.
void WritePngFile(platform::FileSystem& files, const std::string& path, const Picture& picture);
void WritePngFile(platform::FileSystem& files, const std::string& path, const RgbaImage& image);

}  // namespace tamrosk2::tmdtool

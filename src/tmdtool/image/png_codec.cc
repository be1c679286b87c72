// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/image/png_codec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool {

namespace {

// libpng's memory comes from operator new like the rest of the program's, so that running
// out of it is noticed the same way wherever it happens. The encoder uses libpng's full
// interface, which takes an allocator; its long jumps stay inside WriteImage, which holds
// nothing with a destructor.
struct PngSession {
  bool outOfMemory = false;
  char message[200] = "";
  std::vector<uint8_t>* written = nullptr;
};

PngSession& SessionOf(png_structp png) { return *static_cast<PngSession*>(png_get_error_ptr(png)); }

png_voidp AllocateForPng(png_structp png, png_alloc_size_t size) {
  void* block = ::operator new(size, std::nothrow);
  if (block == nullptr) static_cast<PngSession*>(png_get_mem_ptr(png))->outOfMemory = true;
  return block;
}

void FreeForPng(png_structp, png_voidp block) { ::operator delete(block); }

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  PngSession& session = SessionOf(png);
  std::strncpy(session.message, message, sizeof session.message - 1);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToMemory(png_structp png, png_bytep data, size_t size) {
  PngSession& session = SessionOf(png);
  bool stored = false;
  try {
    session.written->insert(session.written->end(), data, data + size);
    stored = true;
  } catch (const std::bad_alloc&) {
  }
  if (!stored) {
    session.outOfMemory = true;
    png_error(png, "out of memory");
  }
}

void FlushMemory(png_structp) {}

// Writes the rows; false when libpng reported an error.
bool WriteImage(png_structp png, png_infop info, int width, int height, int colourType,
                png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, nullptr, WriteToMemory, FlushMemory);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // As libpng's simplified writer marks 8-bit pictures.
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// `pixels` as 8-bit RGB (3 channels) or RGBA (4) rows.
std::vector<uint8_t> Encode(int width, int height, int channels, const uint8_t* pixels) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y) {
    // libpng only reads the rows it is given to write.
    rows[y] = const_cast<png_bytep>(pixels + y * static_cast<size_t>(width) * channels);
  }
  PngSession session;
  session.written = &out;
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &session, OnPngError,
                                              OnPngWarning, &session, AllocateForPng, FreeForPng);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written =
      info != nullptr &&
      WriteImage(png, info, width, height,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, rows.data());
  if (png != nullptr) png_destroy_write_struct(&png, &info);
  if (written) return out;
  if (session.outOfMemory || png == nullptr || info == nullptr) throw std::bad_alloc();
  throw Failure{kExitUsageOrIo, session.message};
}

// Encodes with `encode` and writes the bytes to `path` in `files`.
template <typename Encode>
void WriteEncoded(platform::FileSystem& files, const std::string& path, Encode&& encode) {
  WriteOutputFile(files, path, WithContext("the picture cannot be encoded: ", "", encode));
}

// The decoders use libpng's simplified interface, which allocates with malloc and reports
// its failures by return value: one for want of memory is thrown on as std::bad_alloc.
[[noreturn]] void DecodeFailed(const png_image& image) {
  std::string_view message = image.message;
  if (message.find("out of memory") != std::string_view::npos ||
      message.find("Out of memory") != std::string_view::npos ||
      message.find("insufficient memory") != std::string_view::npos) {
    throw std::bad_alloc();
  }
  throw Failure{kExitFailedCheck, image.message};
}

// A PNG file held in memory, opened for reading through libpng's simplified interface: its
// header is read into `image` at once, and whatever libpng holds is freed with the object.
struct PngReading {
  explicit PngReading(std::span<const uint8_t> bytes) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    opened = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
  }
  ~PngReading() { png_image_free(&image); }
  PngReading(const PngReading&) = delete;
  PngReading& operator=(const PngReading&) = delete;

  png_image image;
  bool opened = false;
};

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  return Encode(picture.width, picture.height, 3, picture.rgb.data());
}

std::vector<uint8_t> EncodePngRgba(const RgbaImage& image) {
  size_t count = image.PixelCount();
  bool opaque = true;
  for (size_t i = 0; i < count && opaque; ++i) opaque = image.rgba[4 * i + 3] == 255;
  if (!opaque) return Encode(image.width, image.height, 4, image.rgba.data());
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[3 * i], &image.rgba[4 * i], 3);
  return Encode(image.width, image.height, 3, rgb.data());
}

RgbaImage DecodePngRgba(std::span<const uint8_t> bytes, const PngAccept& accept) {
  PngReading reading(bytes);
  png_image& image = reading.image;
  if (!reading.opened) DecodeFailed(image);
  bool indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  PngHeader header{static_cast<int>(std::min<png_uint_32>(image.width, INT32_MAX)),
                   static_cast<int>(std::min<png_uint_32>(image.height, INT32_MAX)),
                   indexed ? static_cast<int>(image.colormap_entries) : 0};
  if (std::string refusal = accept(header); !refusal.empty()) {
    throw Failure{kExitFailedCheck, std::move(refusal)};
  }
  RgbaImage out = RgbaImage::Blank(header.width, header.height);
  size_t count = out.PixelCount();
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
  if (!done) DecodeFailed(image);
  return out;
}

Picture DecodePng(std::span<const uint8_t> bytes) {
  PngReading reading(bytes);
  png_image& image = reading.image;
  if (!reading.opened) DecodeFailed(image);
  // Pictures this program reads are its own; 64 M pixels is far past any of them.
  if (uint64_t{image.width} * image.height > (uint64_t{1} << 26)) {
    throw Failure{kExitFailedCheck, "the picture is too large"};
  }
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color background = {0, 0, 0};
  if (!png_image_finish_read(&image, &background, picture.rgb.data(), 0, nullptr)) {
    DecodeFailed(image);
  }
  return picture;
}

void WritePngFile(platform::FileSystem& files, const std::string& path, const Picture& picture) {
  WriteEncoded(files, path, [&] { return EncodePng(picture); });
}

void WritePngFile(platform::FileSystem& files, const std::string& path, const RgbaImage& image) {
  WriteEncoded(files, path, [&] { return EncodePngRgba(image); });
}

}  // namespace tamrosk2::tmdtool

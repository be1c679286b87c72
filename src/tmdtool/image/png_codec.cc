// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/image/png_codec.h"

#include <png.h>
#include <zlib.h>  // libpng's own compressor, linked with it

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
// out of it is noticed the same way wherever it happens. The encoder and the reader of
// interlaced rows use libpng's full interface, which takes an allocator; its long jumps stay
// inside WriteImage, ReadRawHeader and ReadRawRows, which hold nothing with a destructor.
struct PngSession {
  bool outOfMemory = false;
  char message[200] = "";
  std::vector<uint8_t>* written = nullptr;  // the encoder's output
  std::span<const uint8_t> unread;          // the reader's input not yet read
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
  // Asked before the structures are destroyed, which sets both pointers to null.
  bool created = info != nullptr;
  bool written =
      created &&
      WriteImage(png, info, width, height,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, rows.data());
  if (png != nullptr) png_destroy_write_struct(&png, &info);
  if (written) return out;
  if (session.outOfMemory || !created) throw std::bad_alloc();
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

// Interlaced files: libpng 1.6.39's simplified reader puts wrong rows into some of them (in a
// 16-bit file row 0 gets the last row's values). So the rows of an interlaced file are read
// through the full interface, untransformed, and written again as the same file without
// interlacing, which the simplified reader then converts like any other: one set of colour
// rules for every file.

void ReadFromMemory(png_structp png, png_bytep data, size_t size) {
  PngSession& session = SessionOf(png);
  // The simplified reader's words for the same end.
  if (size > session.unread.size()) png_error(png, "read beyond end of data");
  std::memcpy(data, session.unread.data(), size);
  session.unread = session.unread.subspan(size);
}

// Reads the chunks before the image data; false when libpng reported an error.
bool ReadRawHeader(png_structp png, png_infop info, size_t* rowBytes, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, nullptr, ReadFromMemory);
  // Only the chunks that make the pixels are read (header, palette, transparency, image
  // data); the others go into the twin as they are and reach the simplified reader there.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  *rowBytes = png_get_rowbytes(png, info);
  *height = png_get_image_height(png, info);
  return true;
}

// Reads the image into `rows`, all seven passes; false when libpng reported an error.
bool ReadRawRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// The image data of `bytes` without interlacing, as a non-interlaced file's data before
// compression: each row behind a filter byte 0, the samples as the file holds them.
std::vector<uint8_t> UninterlacedRows(std::span<const uint8_t> bytes) {
  PngSession session;
  session.unread = bytes;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, OnPngError,
                                             OnPngWarning, &session, AllocateForPng, FreeForPng);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool created = info != nullptr;  // as in Encode
  size_t rowBytes = 0;
  png_uint_32 height = 0;
  bool read = created && ReadRawHeader(png, info, &rowBytes, &height);
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows;
  try {
    if (read) {
      out.resize(size_t{height} * (rowBytes + 1));
      rows.resize(height);
      for (size_t y = 0; y < rows.size(); ++y) rows[y] = &out[y * (rowBytes + 1) + 1];
    }
  } catch (const std::bad_alloc&) {
    session.outOfMemory = true;
    read = false;
  }
  read = read && ReadRawRows(png, rows.data());
  if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
  if (read) return out;
  if (session.outOfMemory || !created) throw std::bad_alloc();
  throw Failure{kExitFailedCheck, session.message};
}

constexpr size_t kSignatureBytes = 8;
constexpr size_t kInterlaceAt = kSignatureBytes + 8 + 12;  // the header's last byte

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Appends a chunk of `type` (4 letters) holding `data`, with its CRC.
void AppendChunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
  AppendBigEndian(out, uint32_t(data.size()));
  size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  AppendBigEndian(out,
                  uint32_t(::crc32(::crc32(0, nullptr, 0), &out[from], uInt(out.size() - from))));
}

// `rows` (UninterlacedRows) compressed; throws std::bad_alloc without the memory for it.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& rows) {
  uLongf size = ::compressBound(uLong(rows.size()));
  std::vector<uint8_t> out(size);
  // The fastest level: the twin lives only until the simplified reader has read it.
  if (::compress2(out.data(), &size, rows.data(), uLong(rows.size()), 1) != Z_OK) {
    throw std::bad_alloc();
  }
  out.resize(size);
  return out;
}

// The file `bytes` (whose header libpng has read) without interlacing: its header with
// interlace method 0, its other chunks before the image data as they are, the image data of
// UninterlacedRows, an end chunk. Throws as UninterlacedRows does.
std::vector<uint8_t> WithoutInterlacing(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> data = Compressed(UninterlacedRows(bytes));
  std::vector<uint8_t> twin(bytes.begin(), bytes.begin() + kSignatureBytes);
  std::vector<uint8_t> header(bytes.begin() + 16, bytes.begin() + kInterlaceAt + 1);
  header.back() = PNG_INTERLACE_NONE;
  AppendChunk(twin, "IHDR", header);
  // Every chunk up to the image data lies whole in `bytes`: libpng has just read it.
  for (size_t at = kInterlaceAt + 5; at + 8 <= bytes.size();) {
    size_t whole = 12 + size_t{png_get_uint_32(&bytes[at])};
    if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0 || whole > bytes.size() - at) break;
    twin.insert(twin.end(), bytes.begin() + long(at), bytes.begin() + long(at + whole));
    at += whole;
  }
  constexpr size_t kChunkData = size_t{1} << 20;
  for (size_t at = 0; at < data.size(); at += kChunkData) {
    AppendChunk(twin, "IDAT",
                std::span<const uint8_t>(data).subspan(at, std::min(kChunkData, data.size() - at)));
  }
  AppendChunk(twin, "IEND", {});
  return twin;
}

// A PNG file held in memory, opened for reading through libpng's simplified interface: its
// header is read into `image` at once, and whatever libpng holds is freed with the object.
class PngReading {
 public:
  // Opens `bytes`. Throws Failure (status 1) with libpng's reason, std::bad_alloc without
  // the memory.
  explicit PngReading(std::span<const uint8_t> bytes) : bytes_(bytes) {
    if (!Open(bytes)) DecodeFailed(image);
  }
  ~PngReading() { png_image_free(&image); }
  PngReading(const PngReading&) = delete;
  PngReading& operator=(const PngReading&) = delete;

  // Before the pixels are read: an interlaced file is replaced by its twin without
  // interlacing (WithoutInterlacing), which holds the same header. Throws Failure (status 1)
  // with libpng's reason for image data that cannot be read, std::bad_alloc without the
  // memory.
  void UndoInterlacing() {
    if (bytes_[kInterlaceAt] == PNG_INTERLACE_NONE) return;
    twin_ = WithoutInterlacing(bytes_);
    png_image_free(&image);
    if (!Open(twin_)) DecodeFailed(image);
  }

  png_image image;

 private:
  bool Open(std::span<const uint8_t> bytes) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
  }

  std::span<const uint8_t> bytes_;
  std::vector<uint8_t> twin_;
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
  bool indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  PngHeader header{static_cast<int>(std::min<png_uint_32>(image.width, INT32_MAX)),
                   static_cast<int>(std::min<png_uint_32>(image.height, INT32_MAX)),
                   indexed ? static_cast<int>(image.colormap_entries) : 0};
  if (std::string refusal = accept(header); !refusal.empty()) {
    throw Failure{kExitFailedCheck, std::move(refusal)};
  }
  reading.UndoInterlacing();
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
  // Pictures this program reads are its own; 64 M pixels is far past any of them.
  if (uint64_t{image.width} * image.height > (uint64_t{1} << 26)) {
    throw Failure{kExitFailedCheck, "the picture is too large"};
  }
  reading.UndoInterlacing();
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

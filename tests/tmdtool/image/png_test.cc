// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files read as RGBA: every colour type and bit depth the same interlaced as not, an indexed
// file's indices and palette in their own order, the header offered for refusal before any
// pixel is decoded, chunks that would take memory or time skipped, and files that are not PNG
// files.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "tmdtool/failure_of.h"
#include "tmdtool/image/png_codec.h"

namespace tamrosk2::tmdtool {
namespace {

using testing::FailureOf;

// An indexed PNG file written with libpng from `indices` and an RGBA palette.
std::vector<uint8_t> IndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<uint8_t>& palette) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = png_uint_32(palette.size() / 4);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(
      png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, palette.data()));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(
      png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, palette.data()));
  out.resize(size);
  return out;
}

auto AcceptAll = [](const PngHeader&) { return std::string(); };

// An image as a PNG file holds it, for files of every colour type and bit depth.
struct TestImage {
  int colourType = PNG_COLOR_TYPE_RGB, depth = 8;
  int width = 0, height = 0;
  std::vector<uint8_t> samples;  // the rows as the file holds them, without filter bytes
  std::vector<png_color> palette;
  bool transparency = false;  // a tRNS chunk: `alphas` for a palette, else `key`
  std::vector<uint8_t> alphas;
  png_color_16 key{};

  int Channels() const {
    switch (colourType) {
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
      case PNG_COLOR_TYPE_RGB:
        return 3;
      case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    }
    return 1;
  }
  size_t RowBytes() const { return (size_t(width) * Channels() * depth + 7) / 8; }
  // Sample `i` of row `y`, of `depth` bits from the top of its byte.
  int Sample(int y, size_t i) const {
    size_t bit = i * depth;
    int byte = samples[y * RowBytes() + bit / 8];
    return (byte >> (8 - depth - int(bit % 8))) & ((1 << depth) - 1);
  }
};

void AppendToFile(png_structp png, png_bytep data, size_t size) {
  auto& out = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out.insert(out.end(), data, data + size);
}

// Writes `image` with libpng's full interface; false when it reports an error.
bool WriteTestImage(png_structp png, png_infop info, const TestImage& image, int interlace,
                    png_bytepp rows, std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToFile, nullptr);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.depth,
               image.colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty()) {
    png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
  }
  if (image.transparency) {
    png_set_tRNS(png, info, image.alphas.data(), int(image.alphas.size()), &image.key);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

std::vector<uint8_t> FileOf(const TestImage& image, bool interlaced) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> samples = image.samples;
  std::vector<png_bytep> rows(size_t(image.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &samples[y * image.RowBytes()];
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  EXPECT_TRUE(WriteTestImage(
      png, info, image, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, rows.data(), &out));
  png_destroy_write_struct(&png, &info);
  return out;
}

// A `width` x `height` image of samples from a fixed sequence, so that every row differs; a
// palette has every entry the depth allows, distinct, and its tRNS chunk up to 3 alphas; the
// transparent colour of grey and RGB is that of the first pixel.
TestImage MadeImage(int colourType, int depth, bool transparency, int width, int height) {
  TestImage image;
  image.colourType = colourType;
  image.depth = depth;
  image.width = width;
  image.height = height;
  image.samples.resize(image.RowBytes() * size_t(height));
  uint32_t state = uint32_t(colourType * 131 + depth * 7 + width);
  for (uint8_t& sample : image.samples) {
    state = state * 1103515245u + 12345u;
    sample = uint8_t(state >> 16);
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 1 << depth; ++i) {
      image.palette.push_back(png_color{uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i)});
    }
  }
  image.transparency = transparency;
  if (!transparency) return image;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    image.alphas = {0, 128, 77};
    image.alphas.resize(std::min<size_t>(3, image.palette.size()));
    return image;
  }
  // The first pixel's samples, of 1 to 16 bits each.
  auto first = [&](int channel) {
    if (depth == 16)
      return png_uint_16(image.samples[2 * channel] << 8 | image.samples[2 * channel + 1]);
    return png_uint_16(image.Sample(0, size_t(channel)));
  };
  if (colourType == PNG_COLOR_TYPE_GRAY) {
    image.key.gray = first(0);
  } else {
    image.key.red = first(0);
    image.key.green = first(1);
    image.key.blue = first(2);
  }
  return image;
}

// `image` as 8-bit RGBA samples.
TestImage RgbaTestImage(const RgbaImage& image) {
  TestImage out;
  out.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  out.width = image.width;
  out.height = image.height;
  out.samples = image.rgba;
  return out;
}

// What an image of at most 8 bits and no tRNS chunk holds, as 8-bit RGBA.
std::vector<uint8_t> ExpectedRgba(const TestImage& image) {
  std::vector<uint8_t> out;
  int channels = image.Channels();
  int scale = 255 / ((1 << image.depth) - 1);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int s[4];
      for (int c = 0; c < channels; ++c) s[c] = image.Sample(y, size_t(x) * channels + c);
      if (image.colourType == PNG_COLOR_TYPE_PALETTE) {
        const png_color& entry = image.palette[size_t(s[0])];
        out.insert(out.end(), {entry.red, entry.green, entry.blue, 255});
      } else if (channels <= 2) {
        uint8_t grey = uint8_t(s[0] * scale);
        out.insert(out.end(), {grey, grey, grey, uint8_t(channels == 2 ? s[1] : 255)});
      } else {
        out.insert(out.end(), {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]),
                               uint8_t(channels == 4 ? s[3] : 255)});
      }
    }
  }
  return out;
}

TEST(TmdtoolPng, EveryKindOfFileDecodesTheSameInterlacedAsNot) {
  struct Kind {
    int colourType;
    std::vector<int> depths;
  };
  const Kind kinds[] = {
      {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
      {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
      {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
  };
  // One pixel; fewer columns than the first passes skip; every pass, the last block cut short.
  const int sizes[][2] = {{1, 1}, {3, 5}, {13, 11}};
  for (const Kind& kind : kinds) {
    bool keyed = (kind.colourType & PNG_COLOR_MASK_ALPHA) == 0;
    for (int depth : kind.depths) {
      for (bool transparency : {false, true}) {
        if (transparency && !keyed) continue;
        for (const auto& size : sizes) {
          TestImage image = MadeImage(kind.colourType, depth, transparency, size[0], size[1]);
          SCOPED_TRACE("colour type " + std::to_string(kind.colourType) + ", " +
                       std::to_string(depth) + " bits" + (transparency ? ", tRNS, " : ", ") +
                       std::to_string(size[0]) + "x" + std::to_string(size[1]));
          std::vector<uint8_t> plain = FileOf(image, false), laced = FileOf(image, true);
          ASSERT_NE(plain, laced);
          RgbaImage want = DecodePngRgba(plain, AcceptAll), got = DecodePngRgba(laced, AcceptAll);
          EXPECT_EQ(got.rgba, want.rgba);
          EXPECT_EQ(got.indices, want.indices);
          EXPECT_EQ(got.palette, want.palette);
          EXPECT_EQ(DecodePng(laced).rgb, DecodePng(plain).rgb);
          if (depth <= 8 && !transparency) {
            EXPECT_EQ(want.rgba, ExpectedRgba(image));
          }
        }
      }
    }
  }
}

TEST(TmdtoolPng, AnIndexedFileKeepsItsIndicesAndPaletteOrder) {
  // Five entries, not sorted, one transparent, one unused.
  std::vector<uint8_t> palette = {200, 0,   0, 255, 0, 0,   0, 0,   10, 20,
                                  30,  255, 1, 2,   3, 255, 0, 255, 0,  255};
  std::vector<uint8_t> indices = {3, 1, 0, 0, 2, 3};
  std::vector<uint8_t> file = IndexedPng(3, 2, indices, palette);
  PngHeader seen;
  RgbaImage image = DecodePngRgba(file, [&](const PngHeader& header) {
    seen = header;
    return std::string();
  });
  EXPECT_EQ(seen.width, 3);
  EXPECT_EQ(seen.height, 2);
  EXPECT_EQ(seen.paletteSize, 5);
  EXPECT_EQ(image.indices, indices);
  EXPECT_EQ(image.palette, palette);
  EXPECT_EQ(image.rgba.size(), 24u);
  EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 8),
            (std::vector<uint8_t>{1, 2, 3, 255, 0, 0, 0, 0}));
}

TEST(TmdtoolPng, TheHeaderIsOfferedBeforeDecoding) {
  RgbaImage picture;
  picture.width = 3;
  picture.height = 1;
  picture.rgba = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255};
  std::vector<uint8_t> file = EncodePngRgba(picture);
  RgbaImage back = DecodePngRgba(file, AcceptAll);
  EXPECT_EQ(back.rgba, picture.rgba);
  EXPECT_FALSE(back.Indexed());
  Failure refused = FailureOf([&] {
    DecodePngRgba(file, [](const PngHeader& h) { return h.width == 3 ? "too wide" : ""; });
  });
  EXPECT_EQ(refused.sentence, "too wide");
  EXPECT_EQ(refused.exitStatus, kExitFailedCheck);
  // A header of 100000 x 100000 pixels is seen as such, with no pixel decoded, interlaced too.
  for (std::vector<uint8_t> huge : {file, FileOf(RgbaTestImage(picture), true)}) {
    for (size_t at : {16u, 20u}) {
      huge[at] = 0;
      huge[at + 1] = 0x01;
      huge[at + 2] = 0x86;
      huge[at + 3] = 0xA0;
    }
    // The header's CRC, made right again, so that libpng reads it.
    uint32_t crc = uint32_t(::crc32(0, huge.data() + 12, 17));
    for (int k = 0; k < 4; ++k) huge[29 + k] = uint8_t(crc >> (24 - 8 * k));
    PngHeader seen;
    EXPECT_EQ(FailureOf([&] {
                DecodePngRgba(huge, [&](const PngHeader& h) {
                  seen = h;
                  return std::string("refused");
                });
              }).sentence,
              "refused");
    EXPECT_EQ(seen.width, 100000);
    EXPECT_EQ(seen.height, 100000);
  }
}

TEST(TmdtoolPng, BrokenFilesAreRefused) {
  RgbaImage picture;
  picture.width = 8;
  picture.height = 8;
  picture.rgba.assign(8 * 8 * 4, 77);
  for (const std::vector<uint8_t>& file :
       {EncodePngRgba(picture), FileOf(RgbaTestImage(picture), true)}) {
    std::vector<uint8_t> badCrc = file, badDataCrc = file;
    badCrc[29] ^= 1;
    badDataCrc[file.size() - 13] ^= 1;
    // Every cut before the image data ends (the 12-byte end chunk alone may go missing).
    for (size_t cut = 0; cut < file.size() - 12; cut += 3) {
      std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
      Failure failure = FailureOf([&] { DecodePngRgba(part, AcceptAll); });
      EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << cut;
      EXPECT_FALSE(failure.sentence.empty()) << cut;
    }
    for (const std::vector<uint8_t>* broken : {&badCrc, &badDataCrc}) {
      EXPECT_EQ(FailureOf([&] { DecodePngRgba(*broken, AcceptAll); }).exitStatus, kExitFailedCheck);
    }
  }
  std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_EQ(FailureOf([&] { DecodePngRgba(notPng, AcceptAll); }).exitStatus, kExitFailedCheck);
}

TEST(TmdtoolPng, AnImageThatCannotBeWrittenIsRefusedWithLibpngsReason) {
  Failure refused = FailureOf([] { EncodePngRgba(RgbaImage::Blank(0, 1)); });
  EXPECT_EQ(refused.exitStatus, kExitUsageOrIo);
  EXPECT_EQ(refused.sentence, "Invalid IHDR data");
}

// A chunk of `type` holding `data`, with its CRC.
std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  auto append = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
  };
  append(uint32_t(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  append(uint32_t(::crc32(0, out.data() + 4, uInt(out.size() - 4))));
  return out;
}

TEST(TmdtoolPng, TheChunksBeforeTheImageCountInterlacedTooAndBombsAreSkipped) {
  TestImage image = MadeImage(PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 9, 9);
  // Gamma 1/2.2, which changes every colour of a 16-bit file; a text chunk that inflates to
  // 16 MB, twice the most libpng inflates for one; a thousand chunks that libpng does not know.
  std::vector<uint8_t> chunks = Chunk("gAMA", {0, 0, 0xB1, 0x8F});
  std::vector<uint8_t> zeros(16 << 20), text = {'k', 0, 0};
  uLongf size = ::compressBound(uLong(zeros.size()));
  text.resize(3 + size);
  ASSERT_EQ(::compress2(&text[3], &size, zeros.data(), uLong(zeros.size()), 9), Z_OK);
  text.resize(3 + size);
  std::vector<uint8_t> bomb = Chunk("zTXt", text);
  for (int i = 0; i < 1000; ++i) {
    std::vector<uint8_t> unknown = Chunk("prVt", std::vector<uint8_t>(100, 'x'));
    bomb.insert(bomb.end(), unknown.begin(), unknown.end());
  }
  auto decoded = [&](bool interlaced, bool withChunks) {
    std::vector<uint8_t> file = FileOf(image, interlaced);
    if (withChunks) {
      // After the header: 8 bytes of signature and its 25.
      file.insert(file.begin() + 33, bomb.begin(), bomb.end());
      file.insert(file.begin() + 33, chunks.begin(), chunks.end());
    }
    return DecodePngRgba(file, AcceptAll).rgba;
  };
  std::vector<uint8_t> plain = decoded(false, true);
  EXPECT_NE(plain, decoded(false, false));
  EXPECT_EQ(decoded(true, true), plain);
}

}  // namespace
}  // namespace tamrosk2::tmdtool

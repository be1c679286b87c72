// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files read as RGBA: an indexed file's indices and palette in their own order, the header
// offered for refusal before any pixel is decoded, and files that are not PNG files.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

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
  // A header of 100000 x 100000 pixels is seen as such, with no pixel decoded.
  std::vector<uint8_t> huge = file;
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

TEST(TmdtoolPng, BrokenFilesAreRefused) {
  RgbaImage picture;
  picture.width = 8;
  picture.height = 8;
  picture.rgba.assign(8 * 8 * 4, 77);
  std::vector<uint8_t> file = EncodePngRgba(picture);
  std::vector<uint8_t> badCrc = file;
  badCrc[29] ^= 1;
  std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a'};
  // Every cut before the image data ends (the 12-byte end chunk alone may go missing).
  for (size_t cut = 0; cut < file.size() - 12; cut += 3) {
    std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
    Failure failure = FailureOf([&] { DecodePngRgba(part, AcceptAll); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << cut;
    EXPECT_FALSE(failure.sentence.empty()) << cut;
  }
  EXPECT_EQ(FailureOf([&] { DecodePngRgba(badCrc, AcceptAll); }).exitStatus, kExitFailedCheck);
  EXPECT_EQ(FailureOf([&] { DecodePngRgba(notPng, AcceptAll); }).exitStatus, kExitFailedCheck);
}

}  // namespace
}  // namespace tamrosk2::tmdtool

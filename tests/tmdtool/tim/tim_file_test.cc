// SPDX-License-Identifier: GPL-3.0-or-later
// The TIM codec's file layer: golden bytes of small images of each depth, written out by hand
// from the format, read back texel by texel; CLUTs of several rows; refused files.
#include "tmdtool/tim/tim_file.h"

#include <gtest/gtest.h>

#include "tmdtool/failure_of.h"
#include "tmdtool/tim/tim_encoder.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using testing::AsBytes;
using testing::Bytes;
using testing::FailureOf;

// A w x h RGBA image from 0xRRGGBBAA values, row by row.
RgbaImage Image(int width, int height, std::initializer_list<uint32_t> pixels) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (uint32_t p : pixels) {
    for (int shift = 24; shift >= 0; shift -= 8) image.rgba.push_back(uint8_t(p >> shift));
  }
  return image;
}

std::string Encoded(const RgbaImage& image, TimEncodeOptions options = {}) {
  std::vector<uint8_t> bytes = EncodeTim(EncodeTimImage(image, options).tim);
  return std::string(bytes.begin(), bytes.end());
}

TimFile Decoded(const std::string& bytes) { return DecodeTim(AsBytes(bytes)); }

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF;
constexpr uint32_t kBlack = 0x000000FF, kClear = 0x12345600;

TEST(TmdtoolTimFile, FourBitGoldenBytes) {
  // Four colours and transparency: 4-bit, the transparent entry first, then the colours in
  // the order they first appear; four indices a word, the first in the lowest bits.
  RgbaImage image = Image(4, 2, {kRed, kClear, kGreen, kRed, kBlack, kBlue, kRed, kGreen});
  std::string golden = Bytes({0x10, 0, 0, 0, 8, 0, 0, 0}) +
                       // CLUT block: 44 bytes, at (0, 480), 16 x 1.
                       Bytes({44, 0, 0, 0, 0, 0, 0xE0, 1, 16, 0, 1, 0}) +
                       Bytes({0, 0, 0x1F, 0, 0xE0, 3, 0, 0x80, 0, 0x7C}) + std::string(22, '\0') +
                       // Image block: 16 bytes, at (640, 0), 1 word x 2 lines.
                       Bytes({16, 0, 0, 0, 0x80, 2, 0, 0, 1, 0, 2, 0}) +
                       Bytes({0x01, 0x12, 0x43, 0x21});
  EXPECT_EQ(Encoded(image), golden);
  TimFile tim = Decoded(golden);
  EXPECT_EQ(tim.Mode(), PixelMode::k4Bit);
  EXPECT_EQ(tim.Width(), 4);
  EXPECT_EQ(TexelAt(tim, 2, 0), 2u);
  EXPECT_EQ(TexelAt(tim, 1, 1), 4u);
}

TEST(TmdtoolTimFile, EightBitGoldenBytesWithAPaddedRow) {
  // Asked for 8-bit: a CLUT of 256 entries; 3 texels a row are padded to 4 by repeating the
  // last one.
  RgbaImage image = Image(3, 1, {0x08102AFF, kBlue, kBlue});
  TimEncodeOptions options;
  options.depth = TimDepth::k8Bit;
  options.imageX = 704;
  options.imageY = 256;
  options.clutX = 16;
  options.clutY = 481;
  // 0x08 -> 1, 0x10 -> 2, 0x2A -> 5: 1 | 2 << 5 | 5 << 10 = 0x1441.
  std::string golden = Bytes({0x10, 0, 0, 0, 9, 0, 0, 0}) +
                       Bytes({0x0C, 2, 0, 0, 16, 0, 0xE1, 1, 0, 1, 1, 0}) +
                       Bytes({0x41, 0x14, 0, 0x7C}) + std::string(508, '\0') +
                       Bytes({16, 0, 0, 0, 0xC0, 2, 0, 1, 2, 0, 1, 0}) + Bytes({0, 1, 1, 1});
  EXPECT_EQ(Encoded(image, options), golden);
  TimEncoding encoding = EncodeTimImage(image, options);
  EXPECT_EQ(encoding.paddedTexels, 1);
  EXPECT_EQ(encoding.colours, 2);
  EXPECT_EQ(Decoded(golden).Width(), 4);
}

TEST(TmdtoolTimFile, SixteenBitGoldenBytes) {
  RgbaImage image = Image(2, 2, {kRed, kClear, kBlack, 0xFFFFFFFF});
  TimEncodeOptions options;
  options.depth = TimDepth::k16Bit;
  options.imageX = 960;
  std::string golden = Bytes({0x10, 0, 0, 0, 2, 0, 0, 0}) +
                       Bytes({20, 0, 0, 0, 0xC0, 3, 0, 0, 2, 0, 2, 0}) +
                       Bytes({0x1F, 0, 0, 0, 0, 0x80, 0xFF, 0x7F});
  EXPECT_EQ(Encoded(image, options), golden);
  options.stp = true;
  EXPECT_EQ(Encoded(image, options),
            golden.substr(0, 20) + Bytes({0x1F, 0x80, 0, 0, 0, 0x80, 0xFF, 0xFF}));
}

TEST(TmdtoolTimFile, TwentyFourBitGoldenBytesEndAnOddRowWithAPadByte) {
  RgbaImage image = Image(3, 1, {0x010203FF, 0x04050600, 0x070809FF});
  TimEncodeOptions options;
  options.depth = TimDepth::k24Bit;
  std::string golden = Bytes({0x10, 0, 0, 0, 3, 0, 0, 0}) +
                       Bytes({22, 0, 0, 0, 0x80, 2, 0, 0, 5, 0, 1, 0}) +
                       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
  EXPECT_EQ(Encoded(image, options), golden);
  TimFile tim = Decoded(golden);
  EXPECT_EQ(tim.Width(), 3);
  EXPECT_EQ(TexelAt(tim, 1, 0), 0x060504u);
  // 24-bit has no transparency: alpha is dropped.
  EXPECT_EQ(DecodeTimImage(tim, 0).rgba, Image(3, 1, {0x010203FF, 0x040506FF, 0x070809FF}).rgba);
}

TEST(TmdtoolTimFile, AnyClutRowDecodes) {
  // A 4-bit image of 4 texels and a CLUT of 2 rows of 4 entries: index 3 and up are past the
  // row's end and read as transparent.
  TimFile tim;
  tim.flags = 0;
  tim.clut = TimBlock{0, 480, 4, 2, {0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x7FFF, 0x7C00, 0x03E0, 0}};
  tim.image = TimBlock{640, 0, 1, 1, {0x4210}};
  TimFile back = Decoded([&] {
    std::vector<uint8_t> bytes = EncodeTim(tim);
    return std::string(bytes.begin(), bytes.end());
  }());
  ASSERT_TRUE(back.clut);
  EXPECT_EQ(back.clut->words, tim.clut->words);
  EXPECT_EQ(back.flags, 8u);
  EXPECT_EQ(DecodeTimImage(back, 0).rgba, Image(4, 1, {kRed, kGreen, kBlue, 0}).rgba);
  EXPECT_EQ(DecodeTimImage(back, 1).rgba, Image(4, 1, {0xFFFFFFFF, kBlue, kGreen, 0}).rgba);
  Failure noRow = FailureOf([&] { DecodeTimImage(back, 2); });
  EXPECT_EQ(noRow.sentence, "its CLUT has 2 row(s), not a row 2");
  EXPECT_EQ(noRow.exitStatus, kExitFailedCheck);
  back.clut.reset();
  EXPECT_EQ(FailureOf([&] { DecodeTimImage(back, 0); }).sentence,
            "its image needs a CLUT and the file has none");
}

TEST(TmdtoolTimFile, EveryCutOfAFileIsRefused) {
  TimFile tim;
  tim.flags = 9;
  tim.clut = TimBlock{0, 480, 256, 1, std::vector<uint16_t>(256, 0x1234)};
  tim.image = TimBlock{640, 0, 2, 3, {1, 2, 3, 4, 5, 6}};
  std::vector<uint8_t> bytes = EncodeTim(tim);
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(FailureOf([&] { DecodeTim(std::span(bytes.data(), size)); }).sentence,
              size < 8     ? "it is shorter than the 8-byte TIM header"
              : size < 532 ? "its CLUT block runs past the end of the file"
                           : "its image block runs past the end of the file")
        << size;
  }
  // Bytes after the image block are ignored; the lengths of the blocks are not trusted.
  bytes.push_back(0xEE);
  bytes[8] = 0;
  EXPECT_EQ(DecodeTim(bytes).image.words, tim.image.words);
  // A block that claims more words than any file holds is refused before anything is kept.
  bytes[8 + 8] = 0xFF;
  bytes[8 + 9] = 0xFF;
  bytes[8 + 10] = 0xFF;
  bytes[8 + 11] = 0xFF;
  EXPECT_EQ(FailureOf([&] { DecodeTim(bytes); }).sentence,
            "its CLUT block runs past the end of the file");
}

TEST(TmdtoolTimFile, IdsAndPageOffsetsOfPositions) {
  EXPECT_EQ(TexturePageId(PixelMode::k8Bit, 640, 256), 0x9A);
  EXPECT_EQ(TexturePageId(PixelMode::k4Bit, 320, 0), 5);
  EXPECT_EQ(TexturePageId(PixelMode::k16Bit, 960, 256), 0x11F);
  EXPECT_EQ(ClutId(256, 500), 500 << 6 | 16);
  EXPECT_EQ(ClutId(0, 480), 0x7800);
  struct Case {
    PixelMode mode;
    int x, y, du, dv;
  };
  for (Case c :
       {Case{PixelMode::k4Bit, 432, 96, 192, 96}, Case{PixelMode::k8Bit, 700, 300, 120, 44},
        Case{PixelMode::k16Bit, 1023, 511, 63, 255}, Case{PixelMode::k24Bit, 65, 0, 1, 0},
        Case{PixelMode::k4Bit, 640, 0, 0, 0}}) {
    PageOffset offset = PageOffsetOf(c.mode, c.x, c.y);
    EXPECT_EQ(offset.du, c.du) << c.x;
    EXPECT_EQ(offset.dv, c.dv) << c.y;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool

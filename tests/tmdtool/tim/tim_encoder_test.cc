// SPDX-License-Identifier: GPL-3.0-or-later
// The TIM encoder: colour words, the depth it picks, palettes kept, quantising, and the exact
// round trip PNG -> TIM -> PNG over many generated images.
#include "tmdtool/tim/tim_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "tmdtool/failure_of.h"
#include "tmdtool/image/png_codec.h"

namespace tamrosk2::tmdtool {
namespace {

using testing::FailureOf;

TEST(TmdtoolTimEncoder, ColourWords) {
  struct Case {
    uint8_t r, g, b, a;
    int threshold;
    bool stp;
    uint16_t word;
  };
  for (Case c : {// Both expansions of a 5-bit value come back as that value.
                 Case{21 << 3, 0, 0, 255, 128, false, 21},
                 Case{21 << 3 | 21 >> 2, 0, 0, 255, 128, false, 21},
                 Case{0, 7, 255, 255, 128, false, 31 << 10},
                 Case{8, 16, 24, 255, 128, false, 1 | 2 << 5 | 3 << 10},
                 // Opaque black stays visible; transparency is the word 0.
                 Case{7, 7, 7, 255, 128, false, 0x8000}, Case{255, 255, 255, 127, 128, false, 0},
                 Case{255, 255, 255, 128, 128, false, 0x7FFF},
                 Case{255, 255, 255, 1, 0, false, 0x7FFF}, Case{255, 0, 0, 200, 201, true, 0},
                 Case{255, 0, 0, 255, 128, true, 0x801F}, Case{0, 0, 0, 255, 128, true, 0x8000}}) {
    uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    EXPECT_EQ(ColourWord(rgba, c.threshold, c.stp), c.word) << int(c.r) << " " << int(c.a);
  }
}

RgbaImage Solid(int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(image.PixelCount() * 4, 255);
  return image;
}

// An image of `colours` distinct 15-bit colours (the decoder's expansion of 5-bit values), a
// transparent pixel among them when `transparent`, each colour appearing at least once.
RgbaImage Generated(std::mt19937& random, int width, int height, int colours, bool transparent) {
  std::vector<std::array<uint8_t, 4>> palette;
  std::vector<bool> used(32768);
  if (transparent) palette.push_back({0, 0, 0, 0});
  while (int(palette.size()) < colours) {
    unsigned word = random() % 32768;
    if (used[word]) continue;
    used[word] = true;
    auto expand = [](unsigned v) { return uint8_t(v << 3 | v >> 2); };
    palette.push_back({expand(word & 31), expand(word >> 5 & 31), expand(word >> 10), 255});
  }
  RgbaImage image = Solid(width, height);
  for (size_t i = 0; i < image.PixelCount(); ++i) {
    size_t k = i < palette.size() ? i : random() % palette.size();
    std::copy(palette[k].begin(), palette[k].end(), image.rgba.begin() + 4 * i);
  }
  return image;
}

RgbaImage ThroughPng(const RgbaImage& image) {
  return DecodePngRgba(EncodePngRgba(image), [](const PngHeader&) { return std::string(); });
}

TEST(TmdtoolTimEncoder, PngToTimToPngIsExactForEveryImageThatFitsItsDepth) {
  std::mt19937 random(16);
  for (int run = 0; run < 300; ++run) {
    int colours = run % 3 == 0   ? 1 + int(random() % 16)
                  : run % 3 == 1 ? 17 + int(random() % 240)
                                 : 257 + int(random() % 2000);
    int width = 1 + int(random() % 64), height = 1 + int(random() % 48);
    if (width * height < colours) height = colours / width + 1;
    bool transparent = random() % 2 == 0;
    RgbaImage image = Generated(random, width, height, colours, transparent);
    TimEncoding encoding = EncodeTimImage(ThroughPng(image), {});
    PixelMode expected = colours <= 16    ? PixelMode::k4Bit
                         : colours <= 256 ? PixelMode::k8Bit
                                          : PixelMode::k16Bit;
    ASSERT_EQ(encoding.tim.Mode(), expected) << run;
    EXPECT_EQ(encoding.colours, colours) << run;
    EXPECT_FALSE(encoding.quantised);
    std::vector<uint8_t> bytes = EncodeTim(encoding.tim);
    RgbaImage back = ThroughPng(DecodeTimImage(DecodeTim(bytes), 0));
    ASSERT_EQ(back.height, height);
    ASSERT_EQ(back.width, width + encoding.paddedTexels);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < back.width; ++x) {
        // Padding repeats each row's last pixel.
        const uint8_t* want = image.At(std::min(x, width - 1), y);
        ASSERT_TRUE(std::equal(want, want + 4, back.At(x, y))) << run << ": " << x << "," << y;
      }
    }
    // And the TIM file made again from its own picture is the same file.
    EXPECT_EQ(EncodeTim(EncodeTimImage(back, {}).tim), bytes) << run;
  }
}

TEST(TmdtoolTimEncoder, AnIndexedImageKeepsItsIndicesAndPaletteOrder) {
  // A palette of 20 entries of which two are used: its size makes it 8-bit; the indices and
  // the entries stay where they are, the transparent entry included.
  RgbaImage image = Solid(2, 1);
  for (int k = 0; k < 20; ++k) {
    uint8_t alpha = k == 5 ? 0 : 255;
    image.palette.insert(image.palette.end(), {uint8_t(8 * k), 0, 0, alpha});
  }
  image.indices = {19, 5};
  std::copy_n(&image.palette[4 * 19], 4, image.rgba.begin());
  std::copy_n(&image.palette[4 * 5], 4, image.rgba.begin() + 4);
  TimEncoding encoding = EncodeTimImage(image, {});
  const TimFile& tim = encoding.tim;
  ASSERT_EQ(tim.Mode(), PixelMode::k8Bit);
  EXPECT_EQ(encoding.colours, 20);
  EXPECT_EQ(TexelAt(tim, 0, 0), 19u);
  EXPECT_EQ(TexelAt(tim, 1, 0), 5u);
  ASSERT_TRUE(tim.clut);
  EXPECT_EQ(tim.clut->words[0], 0x8000);  // opaque black
  EXPECT_EQ(tim.clut->words[5], 0);
  EXPECT_EQ(tim.clut->words[19], 19);
  EXPECT_EQ(tim.clut->words.size(), 256u);
  // 16 entries or fewer: 4-bit.
  image.palette.resize(16 * 4);
  image.indices = {15, 5};
  TimEncoding fewer = EncodeTimImage(image, {});
  EXPECT_EQ(fewer.tim.Mode(), PixelMode::k4Bit);
  EXPECT_EQ(TexelAt(fewer.tim, 0, 0), 15u);
}

TEST(TmdtoolTimEncoder, QuantisingKeepsTheTransparentEntryFirst) {
  // A gradient of 1024 colours with a transparent frame, asked for 4-bit and 8-bit.
  RgbaImage image = Solid(64, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = image.rgba.data() + 4 * (size_t(y) * 64 + size_t(x));
      bool frame = x == 0 || y == 0 || x == 63 || y == 31;
      p[0] = uint8_t(x * 4);
      p[1] = uint8_t(y * 8);
      p[2] = uint8_t(255 - x * 4);
      p[3] = frame ? 0 : 255;
    }
  }
  for (bool dither : {false, true}) {
    for (TimDepth depth : {TimDepth::k4Bit, TimDepth::k8Bit}) {
      TimEncodeOptions options;
      options.depth = depth;
      options.dither = dither;
      TimEncoding encoding = EncodeTimImage(image, options);
      EXPECT_TRUE(encoding.quantised);
      const TimFile& tim = encoding.tim;
      int capacity = depth == TimDepth::k4Bit ? 16 : 256;
      EXPECT_LE(encoding.colours, capacity);
      EXPECT_GT(encoding.colours, capacity / 2);
      ASSERT_TRUE(tim.clut);
      EXPECT_EQ(tim.clut->words[0], 0);
      double squared = 0;
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
          uint32_t index = TexelAt(tim, x, y);
          const uint8_t* p = image.At(x, y);
          if (p[3] == 0) {
            ASSERT_EQ(index, 0u);
            continue;
          }
          ASSERT_NE(index, 0u);
          ASSERT_LT(index, uint32_t(encoding.colours));
          uint16_t word = tim.clut->words[index];
          for (int c = 0; c < 3; ++c) {
            double d = double((word >> (5 * c)) & 31) - double(p[c] >> 3);
            squared += d * d;
          }
        }
      }
      // A mean error of a few 5-bit steps at most: the palette follows the gradient.
      double mean = squared / (62 * 30 * 3);
      EXPECT_LT(mean, depth == TimDepth::k4Bit ? 8.0 : 1.0) << dither;
    }
  }
}

TEST(TmdtoolTimEncoder, RefusesImagesNoTimHolds) {
  Failure empty = FailureOf([] { EncodeTimImage(RgbaImage{}, {}); });
  EXPECT_EQ(empty.sentence, "the image is empty");
  EXPECT_EQ(empty.exitStatus, kExitFailedCheck);
  TimEncodeOptions options;
  options.depth = TimDepth::k16Bit;
  EXPECT_EQ(FailureOf([&] { EncodeTimImage(Solid(65536, 1), options); }).sentence,
            "the image is too large for a TIM file (65536x1 words; a block holds at most 65535 a "
            "side)");
  options.depth = TimDepth::k4Bit;
  EXPECT_EQ(FailureOf([&] { EncodeTimImage(Solid(65536, 1), options); }).sentence, "");
}

}  // namespace
}  // namespace tamrosk2::tmdtool

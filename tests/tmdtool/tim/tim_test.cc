// SPDX-License-Identifier: GPL-3.0-or-later
// TIM images in the frame buffer: 4-bit and 8-bit pixels through their CLUTs, 16-bit pixels
// as they are, each checked by pixel value; colour word 0 is transparent.
#include <gtest/gtest.h>

#include "tmdtool/failure_of.h"
#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

Rgb ColourAt(const FrameBuffer& fb, uint16_t page, uint16_t clut, int u, int v) {
  Texel texel = SampleTexel(fb, DecodeTexturePage(page), DecodeClut(clut), u, v);
  EXPECT_EQ(texel.state, Texel::State::kColour) << u << ", " << v;
  return texel.colour;
}

TEST(TmdtoolTim, FifteenBitColoursExpandToEightBits) {
  EXPECT_EQ(ExpandColour(0x001F), (Rgb{255, 0, 0}));
  EXPECT_EQ(ExpandColour(0x03E0), (Rgb{0, 255, 0}));
  EXPECT_EQ(ExpandColour(0x7C00), (Rgb{0, 0, 255}));
  // 1 -> 8, 16 -> 132, 30 -> 247; bit 15 plays no part in the colour.
  EXPECT_EQ(ExpandColour(0x8000 | (30 << 10) | (16 << 5) | 1), (Rgb{8, 132, 247}));
}

TEST(TmdtoolTim, FourBitPixelsLookUpTheirClut) {
  // 8 x 2 pixels at (640, 0): two words a row, four pixels a word, the first in the lowest
  // bits. CLUT of 16 at (0, 480): entry k is red k * 2 (k = 0 is transparent).
  TimBlock clut{0, 480, 16, 1, {}};
  for (uint16_t k = 0; k < 16; ++k) clut.words.push_back(static_cast<uint16_t>(k * 2));
  TimBlock image{640, 0, 2, 2, {0x3210, 0x7654, 0xBA98, 0xFEDC}};
  FrameBuffer fb;
  LoadTim(AsBytes(Tim(8, clut, image)), fb);
  const uint16_t page = 0x000A, clutId = 480 << 6;
  EXPECT_EQ(SampleTexel(fb, DecodeTexturePage(page), DecodeClut(clutId), 0, 0).state,
            Texel::State::kTransparent);
  for (int u = 1; u < 8; ++u) {
    uint8_t red = static_cast<uint8_t>((2 * u) * 8 + (2 * u) / 4);
    EXPECT_EQ(ColourAt(fb, page, clutId, u, 0), (Rgb{red, 0, 0})) << u;
  }
  EXPECT_EQ(ColourAt(fb, page, clutId, 5, 1), ExpandColour(2 * 13));
  // Beyond the image nothing was loaded.
  EXPECT_EQ(SampleTexel(fb, DecodeTexturePage(page), DecodeClut(clutId), 8, 0).state,
            Texel::State::kNotLoaded);
  EXPECT_EQ(SampleTexel(fb, DecodeTexturePage(page), DecodeClut(clutId), 0, 2).state,
            Texel::State::kNotLoaded);
}

TEST(TmdtoolTim, EightBitPixelsLookUpTheirClut) {
  // 4 x 1 pixels at (704, 256): indices 0x01, 0xAB, 0xFF, 0x00. CLUT of 256 at (16, 481):
  // entry k is green k / 8 and blue 31 - k / 8.
  TimBlock clut{16, 481, 256, 1, {}};
  for (int k = 0; k < 256; ++k)
    clut.words.push_back(static_cast<uint16_t>((k / 8) << 5 | (31 - k / 8) << 10));
  TimBlock image{704, 256, 2, 1, {0xAB01, 0x00FF}};
  FrameBuffer fb;
  LoadTim(AsBytes(Tim(9, clut, image)), fb);
  const uint16_t page = (1 << 7) | (1 << 4) | 11, clutId = (481 << 6) | 1;
  EXPECT_EQ(ColourAt(fb, page, clutId, 0, 0), (Rgb{0, 0, 255}));
  // 0xAB = 171: green 21 -> 173, blue 10 -> 82.
  EXPECT_EQ(ColourAt(fb, page, clutId, 1, 0), (Rgb{0, 173, 82}));
  // 0xFF: green 31 -> 255, blue 0; index 0 again.
  EXPECT_EQ(ColourAt(fb, page, clutId, 2, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(ColourAt(fb, page, clutId, 3, 0), (Rgb{0, 0, 255}));
}

TEST(TmdtoolTim, SixteenBitPixelsAreTheirOwnColours) {
  // 3 x 2 pixels at (960, 256), no CLUT block (flag word 2).
  TimBlock image{960, 256, 3, 2, {0x7FFF, 0x001F, 0x8000, 0x0000, 0x03E0, 0x7C00}};
  FrameBuffer fb;
  LoadTim(AsBytes(Tim(2, {}, image)), fb);
  const uint16_t page = (2 << 7) | (1 << 4) | 15;
  EXPECT_EQ(ColourAt(fb, page, 0, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(ColourAt(fb, page, 0, 1, 0), (Rgb{255, 0, 0}));
  // Black with bit 15 set is a colour; only the word 0 is transparent.
  EXPECT_EQ(ColourAt(fb, page, 0, 2, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(SampleTexel(fb, DecodeTexturePage(page), DecodeClut(0), 0, 1).state,
            Texel::State::kTransparent);
  EXPECT_EQ(ColourAt(fb, page, 0, 1, 1), (Rgb{0, 255, 0}));
  EXPECT_EQ(ColourAt(fb, page, 0, 2, 1), (Rgb{0, 0, 255}));
}

TEST(TmdtoolTim, BlocksPastTheEdgeWrapAround) {
  TimBlock image{1023, 511, 2, 2, {1, 2, 3, 4}};
  FrameBuffer fb;
  LoadTim(AsBytes(Tim(2, {}, image)), fb);
  EXPECT_EQ(fb.Word(1023, 511), 1);
  EXPECT_EQ(fb.Word(0, 511), 2);
  EXPECT_EQ(fb.Word(1023, 0), 3);
  EXPECT_EQ(fb.Word(0, 0), 4);
}

TEST(TmdtoolTim, RefusesFilesThatAreNotWholeImages) {
  TimBlock clut{0, 480, 16, 1, std::vector<uint16_t>(16, 1)};
  TimBlock image{640, 0, 2, 2, {1, 2, 3, 4}};
  std::string whole = Tim(8, clut, image);
  FrameBuffer fb;
  const std::pair<std::string, std::string> cases[] = {
      {whole.substr(0, 6), "it is shorter than the 8-byte TIM header"},
      {"\x11" + whole.substr(1), "its identifier is not 0x10"},
      {whole.substr(0, 8 + 12 + 31), "its CLUT block runs past the end of the file"},
      {whole.substr(0, whole.size() - 1), "its image block runs past the end of the file"},
  };
  for (const auto& [bytes, sentence] : cases) {
    const std::string& file = bytes;  // clang 14 captures no structured binding
    Failure failure = FailureOf([&] { LoadTim(AsBytes(file), fb); });
    EXPECT_EQ(failure.sentence, sentence);
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << sentence;
  }
  // Nothing of a refused file reaches the frame buffer.
  EXPECT_FALSE(fb.Loaded(0, 480));
  EXPECT_FALSE(fb.Loaded(640, 0));
}

}  // namespace
}  // namespace tamrosk2::tmdtool

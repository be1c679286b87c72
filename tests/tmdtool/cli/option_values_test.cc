// SPDX-License-Identifier: GPL-3.0-or-later
// The values tmdtool's options take: each read whole or not at all, inside its range and the
// frame buffer.
#include "tmdtool/cli/option_values.h"

#include <gtest/gtest.h>

namespace tamrosk2::tmdtool {
namespace {

// Both bounds belong to the range: 0 and 256 are taken, 257 and -1 are not. Leading zeros are
// decimal, so "007" gives 7.
TEST(TmdtoolOptionValues, NumbersAreWholeAndInRange) {
  EXPECT_EQ(ParseInt("0", 0, 256), 0);
  EXPECT_EQ(ParseInt("256", 0, 256), 256);
  EXPECT_EQ(ParseInt("007", 0, 256), 7);
  // The last text is larger than a 32-bit int can hold and must be refused, not wrapped round into
  // the range.
  for (const char* text : {"257", "-1", "", "+5", " 5", "5 ", "5x", "0x10", "99999999999"}) {
    EXPECT_EQ(ParseInt(text, 0, 256), std::nullopt) << text;
  }
  EXPECT_EQ(ParseScale("0.01"), 0.01);
  EXPECT_EQ(ParseScale("3"), 3.0);
  EXPECT_EQ(ParseScale("1e-3"), 0.001);
  // "1e999" overflows a double, and "nan" and "inf" are refused too, so a scale is finite and
  // above zero.
  for (const char* text : {"0", "-1", "nan", "inf", "1e999", "", ".5.", "0.5x"}) {
    EXPECT_EQ(ParseScale(text), std::nullopt) << text;
  }
}

TEST(TmdtoolOptionValues, PictureSizes) {
  const std::pair<const char*, std::pair<int, int>> good[] = {
      {"96", {96, 96}}, {"96x64", {96, 64}}, {"4096x4096", {4096, 4096}}, {"1x1", {1, 1}}};
  for (const auto& [text, size] : good) {
    RenderOptions render;
    ASSERT_TRUE(ParseSize(text, render)) << text;
    EXPECT_EQ(std::make_pair(render.width, render.height), size) << text;
  }
  // 4097 is past a side, 4096 x 4097 past 16777216 pixels.
  for (const char* text : {"0", "4097", "4096x4097", "96x", "x64", "9x9x9", "96X64", "", "-4"}) {
    // Fresh options for each text, so that the default width of 256 shows that a refused size was
    // not stored.
    RenderOptions render;
    EXPECT_FALSE(ParseSize(text, render)) << text;
    EXPECT_EQ(render.width, 256) << text;
  }
}

TEST(TmdtoolOptionValues, PositionsAndRectanglesLieInTheFrameBuffer) {
  uint16_t x = 1, y = 1;
  ASSERT_TRUE(ParsePosition("1023,511", x, y));
  EXPECT_EQ(x, 1023);
  EXPECT_EQ(y, 511);
  for (const char* text : {"1024,0", "0,512", "5", "5,", ",5", "1,2,3", "-1,0", "1;2"}) {
    EXPECT_FALSE(ParsePosition(text, x, y)) << text;
  }
  // Eight refused texts later x still holds the last good value.
  EXPECT_EQ(x, 1023);

  // 320 + 704 = 1024 and 0 + 512 = 512, so this rectangle just touches the right and bottom edges;
  // a width of 705 is one too many.
  std::optional<FrameRect> region = ParseRegion("320,0,704,512");
  ASSERT_TRUE(region);
  EXPECT_EQ(region->Text(), "320,0 704x512");
  // In the last text x + width is 2147483648, past a 32-bit int, and must still count as outside.
  for (const char* text : {"320,0,705,512", "0,0,0,1", "0,0,1", "0,0,1,1,", "-1,0,1,1",
                           "0,0,1,2147483647", "2147483647,0,1,1"}) {
    EXPECT_EQ(ParseRegion(text), std::nullopt) << text;
  }

  EXPECT_EQ(ParseDisplay("320x240")->Text(), "0,0 320x240");
  EXPECT_EQ(ParseDisplay("320x240@0,240")->Text(), "0,240 320x240");
  EXPECT_EQ(ParseDisplay("1024x512")->Text(), "0,0 1024x512");
  // 800 + 320 = 1120 passes the right edge, though each number alone would fit.
  for (const char* text : {"320x240@800,0", "320x240@0,240@1", "320", "320x", "320x240@", "0x240",
                           "1025x1", "320x240@1,2,3"}) {
    EXPECT_EQ(ParseDisplay(text), std::nullopt) << text;
  }
}

TEST(TmdtoolOptionValues, Depths) {
  const std::pair<const char*, TimDepth> good[] = {{"auto", TimDepth::kAuto},
                                                   {"4", TimDepth::k4Bit},
                                                   {"8", TimDepth::k8Bit},
                                                   {"16", TimDepth::k16Bit},
                                                   {"24", TimDepth::k24Bit}};
  for (const auto& [text, depth] : good) EXPECT_EQ(ParseDepth(text), depth) << text;
  // Depths are matched by spelling, not by value: "04" is refused.
  for (const char* text : {"5", "32", "AUTO", "", "04"}) {
    EXPECT_EQ(ParseDepth(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// Where a TIM image and its CLUT may lie: each rule by a case that breaks only it.
#include "tmdtool/tim/placement.h"

#include <gtest/gtest.h>

namespace tamrosk2::tmdtool {
namespace {

// A 4-bit (mode 0), 8-bit (1) or 16-bit (2) image of `texels` x `lines` at (x, y), with a
// one-row CLUT at (clutX, clutY) for modes 0 and 1.
TimFile Placed(uint32_t mode, int x, int y, int texels, int lines, int clutX = 0, int clutY = 480) {
  TimFile tim;
  tim.flags = mode;
  int words = WordsForTexels(static_cast<PixelMode>(mode), texels);
  tim.image = TimBlock{uint16_t(x), uint16_t(y), uint16_t(words), uint16_t(lines), {}};
  if (mode < 2) {
    uint16_t entries = mode == 0 ? 16 : 256;
    tim.clut = TimBlock{uint16_t(clutX), uint16_t(clutY), entries, 1, {}};
  }
  return tim;
}

TEST(TmdtoolPlacement, EachRule) {
  struct Case {
    TimFile tim;
    std::string problem;
  };
  const Case cases[] = {
      {Placed(0, 640, 0, 256, 256), ""},
      {Placed(1, 960, 256, 128, 256, 768, 0), ""},
      {Placed(2, 0, 0, 256, 256, 0, 0), ""},
      // A 4-bit image 192 texels into its page with 64 texels fits; 65 do not.
      {Placed(0, 432, 96, 64, 160), ""},
      {Placed(0, 432, 96, 65, 16),
       "the image (68x16 texels from texel 192,96 of its texture page) crosses the edge of the "
       "256 x 256-texel page"},
      {Placed(0, 640, 200, 16, 57),
       "the image (16x57 texels from texel 0,200 of its texture page) crosses the edge of the "
       "256 x 256-texel page"},
      {Placed(2, 63, 0, 194, 1),
       "the image (194x1 texels from texel 63,0 of its texture page) crosses the edge of the "
       "256 x 256-texel page"},
      {Placed(2, 1000, 0, 25, 1),
       "the image (1000,0 25x1 words) does not fit in the 1024 x 512 frame buffer"},
      {Placed(0, 640, 500, 4, 13),
       "the image (640,500 1x13 words) does not fit in the 1024 x 512 frame buffer"},
      {Placed(1, 640, 0, 4, 4, 784, 0),
       "the CLUT (784,0 256x1 words) does not fit in the 1024 x 512 frame buffer"},
      {Placed(0, 640, 0, 4, 4, 8, 480), "the CLUT's X (8) is not a multiple of 16"},
      {Placed(0, 640, 0, 64, 4, 640, 3), "the CLUT (640,3 16x1) overlaps the image (640,0 16x4)"},
      {Placed(0, 640, 0, 64, 4, 656, 0), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPlacement(c.tim, false), c.problem) << ImageRect(c.tim).Text();
  }
  EXPECT_EQ(CheckPlacement(Placed(0, 432, 96, 65, 16), true), "");
  EXPECT_TRUE(CrossesPage(Placed(0, 432, 96, 65, 16)));
  EXPECT_FALSE(CrossesPage(Placed(0, 432, 96, 64, 16)));
}

TEST(TmdtoolPlacement, RectanglesOverlapWhenTheyShareAWord) {
  FrameRect a{10, 10, 4, 4};
  EXPECT_TRUE(a.Overlaps({13, 13, 1, 1}));
  EXPECT_FALSE(a.Overlaps({14, 10, 1, 4}));
  EXPECT_FALSE(a.Overlaps({10, 14, 4, 1}));
  EXPECT_FALSE(a.Overlaps({0, 0, 0, 100}));
  EXPECT_TRUE(a.Overlaps({0, 0, 100, 100}));
}

}  // namespace
}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// Where a TIM image and its CLUT may lie: each rule by a case that breaks only it.
#include "tmdtool/tim/placement.h"

#include <gtest/gtest.h>

namespace tamrosk2::tmdtool {
namespace {

// A 4-bit (mode 0), 8-bit (1), 16-bit (2) or 24-bit (3) image of `texels` x `lines` at (x, y),
// with a one-row CLUT at (clutX, clutY) for modes 0 and 1.
TimFile Placed(uint32_t mode, int x, int y, int texels, int lines, int clutX = 0, int clutY = 480) {
  TimFile tim;
  tim.flags = mode;
  // The width is rounded up to whole words, so the image can be wider than asked: 65 texels of 4
  // bits take 17 words, which count as 68 texels in the expected messages, and 257 pixels of 24
  // bits take 386 words.
  int words = WordsForTexels(static_cast<PixelMode>(mode), texels);
  tim.image = TimBlock{uint16_t(x), uint16_t(y), uint16_t(words), uint16_t(lines), {}};
  // Modes 2 and 3 get no CLUT block, so clutX and clutY have no effect there and a 16-bit image
  // may lie at (0, 0) with both left at 0.
  if (mode < 2) {
    // One word per entry, so an 8-bit CLUT at X 784 reaches 1040 and leaves the frame buffer.
    uint16_t entries = mode == 0 ? 16 : 256;
    tim.clut = TimBlock{uint16_t(clutX), uint16_t(clutY), entries, 1, {}};
  }
  return tim;
}

TEST(TmdtoolPlacement, EachRuleWithItsNumbers) {
  // `problem` is the complete expected message; an empty string means the placement is accepted.
  struct Case {
    TimFile tim;
    std::string problem;
  };
  // These are std::string because two string literals cannot be joined with +. Both end in an open
  // parenthesis, which each case closes after its own sums.
  const std::string kFrame = " of the 1024 x 512 frame buffer (";
  const std::string kPage = " of its 256 x 256-texel page (";
  // Page offsets follow from the position: X 432 is 48 words into the 64-word page 6, and 48 * 4 =
  // 192 texels, so 64 more end exactly on the edge at 256.
  const Case cases[] = {
      {Placed(0, 640, 0, 256, 256), ""},
      {Placed(1, 960, 256, 128, 256, 768, 0), ""},
      {Placed(2, 0, 0, 256, 256, 0, 0), ""},
      // A 4-bit image 192 texels into its page with 64 texels fits; 65 do not.
      {Placed(0, 432, 96, 64, 160), ""},
      {Placed(0, 432, 96, 65, 16),
       "the image (68x16 texels from texel 192,96 of texture page 0x0006) crosses the right "
       "edge" +
           kPage + "dU 192 + 68 texels = 260 > 256)"},
      {Placed(0, 640, 200, 16, 57),
       "the image (16x57 texels from texel 0,200 of texture page 0x000a) crosses the bottom "
       "edge" +
           kPage + "dV 200 + 57 lines = 257 > 256)"},
      {Placed(2, 63, 0, 194, 300, 0, 0),
       "the image (194x300 texels from texel 63,0 of texture page 0x0100) crosses the right and "
       "bottom edges" +
           kPage + "dU 63 + 194 texels = 257 > 256, dV 0 + 300 lines = 300 > 256)"},
      // 24-bit images are no textures: 200 pixels take 300 words past a 16-bit page's 256.
      {Placed(3, 640, 0, 200, 300), ""},
      {Placed(3, 640, 0, 257, 1), "the image (640,0 386x1 words) runs past the right edge" +
                                      kFrame + "X 640 + 386 words = 1026 > 1024)"},
      {Placed(2, 1000, 0, 25, 1), "the image (1000,0 25x1 words) runs past the right edge" +
                                      kFrame + "X 1000 + 25 words = 1025 > 1024)"},
      {Placed(0, 640, 500, 4, 13), "the image (640,500 1x13 words) runs past the bottom edge" +
                                       kFrame + "Y 500 + 13 lines = 513 > 512)"},
      {Placed(2, 1000, 500, 25, 13),
       "the image (1000,500 25x13 words) runs past the right and bottom edges" + kFrame +
           "X 1000 + 25 words = 1025 > 1024, Y 500 + 13 lines = 513 > 512)"},
      {Placed(1, 640, 0, 4, 4, 784, 0), "the CLUT (784,0 256x1 words) runs past the right edge" +
                                            kFrame + "X 784 + 256 words = 1040 > 1024)"},
      {Placed(0, 640, 0, 4, 4, 40, 480),
       "the CLUT's X (40) is not a multiple of 16, as a CLUT id counts X in steps of 16 words "
       "(the nearest are 32 and 48)"},
      {Placed(0, 640, 0, 64, 4, 640, 3),
       "the CLUT (640,3 16x1 words) overlaps the image (640,0 16x4 words) in the words 640,3 "
       "16x1; a CLUT must lie clear of the image"},
      {Placed(0, 640, 0, 64, 4, 656, 0), ""},
  };
  for (const Case& c : cases) {
    // With false, page crossings are reported too. The image rectangle tells which case failed.
    EXPECT_EQ(CheckPlacement(c.tim, false), c.problem) << ImageRect(c.tim).Text();
  }
  // The table refuses this same image for crossing its page; passing true lifts that rule.
  EXPECT_EQ(CheckPlacement(Placed(0, 432, 96, 65, 16), true), "");
  EXPECT_TRUE(TextureCrossesPage(Placed(0, 432, 96, 65, 16)));
  EXPECT_FALSE(TextureCrossesPage(Placed(0, 432, 96, 64, 16)));
  // At 300 words it is wider than any page, but a 24-bit image is not a texture and so never
  // counts as crossing.
  EXPECT_FALSE(TextureCrossesPage(Placed(3, 640, 0, 200, 64)));
}

TEST(TmdtoolPlacement, RectanglesOverlapWhenTheyShareAWord) {
  // Covers X and Y 10 to 13; 14 is the first coordinate outside, so rectangles that only touch do
  // not overlap.
  FrameRect a{10, 10, 4, 4};
  EXPECT_TRUE(a.Overlaps({13, 13, 1, 1}));
  EXPECT_FALSE(a.Overlaps({14, 10, 1, 4}));
  EXPECT_FALSE(a.Overlaps({10, 14, 4, 1}));
  EXPECT_FALSE(a.Overlaps({0, 0, 0, 100}));
  // Neither rectangle needs a corner inside the other's edge: one that encloses `a` entirely
  // overlaps it as well.
  EXPECT_TRUE(a.Overlaps({0, 0, 100, 100}));
}

}  // namespace
}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The frame-buffer packer: every image and CLUT inside the region, none overlapping another,
// CLUTs on 16-word boundaries in the region's bottom rows, no image across a texture page.
#include "tmdtool/tim/frame_packer.h"

#include <gtest/gtest.h>

#include <random>

namespace tamrosk2::tmdtool {
namespace {

TEST(FramePacker, ManyImagesOfEveryDepthFitWithoutOverlapOrCrossingAPage) {
  std::mt19937 random(7);
  int packed = 0;
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<PackItem> items;
    int count = 1 + int(random() % 12);
    for (int i = 0; i < count; ++i) {
      PixelMode mode = static_cast<PixelMode>(random() % 3);
      int texels = 1 + int(random() % 256), height = 1 + int(random() % 128);
      int perWord = TexelsPerWord(mode);
      items.push_back({(texels + perWord - 1) / perWord, height, mode,
                       mode == PixelMode::k4Bit   ? 16
                       : mode == PixelMode::k8Bit ? 256
                                                  : 0});
    }
    FrameRect region{320, 0, 704, 512};
    size_t failed = 0;
    std::optional<PackResult> result = PackFrameBuffer(items, region, failed);
    if (!result) continue;  // a region too small for this draw: told by `failed`
    ++packed;
    std::vector<FrameRect> taken;
    for (size_t i = 0; i < items.size(); ++i) {
      const PackPlace& p = result->places[i];
      FrameRect image{p.x, p.y, items[i].words, items[i].height};
      EXPECT_TRUE(image.x >= region.x && image.y >= region.y &&
                  image.x + image.width <= region.x + region.width &&
                  image.y + image.height <= region.y + region.height - result->clutRows)
          << trial << ": " << image.Text();
      int perWord = TexelsPerWord(items[i].mode);
      EXPECT_LE((p.x & 63) * perWord + items[i].words * perWord, 256) << trial;
      EXPECT_LE((p.y & 255) + items[i].height, 256) << trial;
      taken.push_back(image);
      if (items[i].clutEntries > 0) {
        EXPECT_EQ(p.clutX % 16, 0);
        EXPECT_GE(p.clutY, region.y + region.height - result->clutRows);
        taken.push_back({p.clutX, p.clutY, items[i].clutEntries, 1});
      }
    }
    for (size_t a = 0; a < taken.size(); ++a) {
      for (size_t b = a + 1; b < taken.size(); ++b) {
        EXPECT_FALSE(taken[a].Overlaps(taken[b]))
            << trial << ": " << taken[a].Text() << " and " << taken[b].Text();
      }
    }
  }
  EXPECT_GT(packed, 40);
}

TEST(FramePacker, LargestFirstFromTheTopLeftAndTheFirstThatDoesNotFitIsNamed) {
  // A small image and a large one: the large one takes the corner.
  std::vector<PackItem> items = {{8, 8, PixelMode::k4Bit, 16}, {64, 64, PixelMode::k16Bit, 0}};
  size_t failed = 0;
  std::optional<PackResult> result = PackFrameBuffer(items, {320, 0, 704, 512}, failed);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->places[1].x, 320);
  EXPECT_EQ(result->places[1].y, 0);
  EXPECT_EQ(result->places[0].x, 384);  // beside it
  EXPECT_EQ(result->places[0].y, 0);
  EXPECT_EQ(result->places[0].clutX, 320);
  EXPECT_EQ(result->places[0].clutY, 511);
  EXPECT_EQ(result->clutRows, 1);
  // A region of 64 x 64 words holds the large one and no more.
  result = PackFrameBuffer(items, {320, 0, 64, 65}, failed);
  EXPECT_FALSE(result);
  EXPECT_EQ(failed, 0u);
}

}  // namespace
}  // namespace tamrosk2::tmdtool

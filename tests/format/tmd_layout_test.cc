// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/tmd_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tamrosk2 {
namespace {

// The entry's words in file order, for comparing whole tables.
std::vector<uint32_t> Words(const ObjectTableEntry& e) {
  return {e.vertexOffset,
          e.vertexCount,
          e.normalOffset,
          e.normalCount,
          e.primitiveOffset,
          e.primitiveCount,
          static_cast<uint32_t>(e.scale)};
}

TEST(LayOutTmd, OneObjectPerRsdFileSectionsInOrderBehindTheTable) {
  // Vertex bytes, vertex count, normal bytes, normal count, primitive bytes, count, groups.
  const std::vector<ObjectSummary> summaries = {{16, 2, 8, 1, 60, 3, 0}, {24, 3, 0, 0, 20, 1, 0}};
  TmdLayout layout = LayOutTmd(summaries, false, 0, {});
  EXPECT_EQ(layout.objectCount, 2u);
  EXPECT_EQ(layout.tableBytes, 56u);
  EXPECT_EQ(layout.primitiveBytes, 80u);
  EXPECT_EQ(layout.vertexBytes, 40u);
  EXPECT_EQ(layout.normalBytes, 8u);
  EXPECT_EQ(layout.fileBytes, 12u + 56 + 80 + 40 + 8);
  ASSERT_EQ(layout.objects.size(), 2u);
  EXPECT_EQ(Words(layout.objects[0]), (std::vector<uint32_t>{136, 2, 176, 1, 56, 3, 0}));
  EXPECT_EQ(Words(layout.objects[1]), (std::vector<uint32_t>{152, 3, 184, 0, 116, 1, 0}));
}

TEST(LayOutTmd, GroupsShareTheirRsdFilesSectionsAndSizeThePrimitives) {
  // Two groups of the first file, one of the second; the groups list 44 of the 80 bytes.
  const std::vector<ObjectSummary> summaries = {{16, 2, 8, 1, 60, 3, 2}, {24, 3, 0, 0, 20, 1, 1}};
  const std::vector<GroupExtent> groups = {{2, 32}, {0, 0}, {1, 12}};
  TmdLayout layout = LayOutTmd(summaries, true, 3, groups);
  EXPECT_EQ(layout.objectCount, 3u);
  EXPECT_EQ(layout.primitiveBytes, 44u);
  EXPECT_EQ(layout.fileBytes, 12u + 84 + 44 + 40 + 8);
  ASSERT_EQ(layout.objects.size(), 3u);
  EXPECT_EQ(Words(layout.objects[0]), (std::vector<uint32_t>{128, 2, 168, 1, 84, 2, 0}));
  EXPECT_EQ(Words(layout.objects[1]), (std::vector<uint32_t>{128, 2, 168, 1, 116, 0, 0}));
  EXPECT_EQ(Words(layout.objects[2]), (std::vector<uint32_t>{144, 3, 176, 0, 116, 1, 0}));
}

TEST(LayOutTmd, NegativeSizesAddNothingAndOffsetsKeepTheirLow32Bits) {
  const std::vector<ObjectSummary> summaries = {{-8, -1, -8, -1, -4, -1, 0},
                                                {0x7FFFFFF8, 0x0FFFFFFF, 0x7FFFFFF8, 1, 0, 0, 0},
                                                {8, 1, 8, 1, 4, 1, 0}};
  TmdLayout layout = LayOutTmd(summaries, false, 0, {});
  EXPECT_EQ(layout.vertexBytes, 0x80000000u);
  EXPECT_EQ(layout.normalBytes, 0x80000000u);
  ASSERT_EQ(layout.objects.size(), 3u);
  // Counts are stored as they are, negative ones as their 32 bits.
  EXPECT_EQ(layout.objects[0].vertexCount, 0xFFFFFFFFu);
  // The third object's normals lie 2^32 + 80 bytes behind the table: 80 is kept.
  EXPECT_EQ(layout.objects[2].normalOffset, 80u);
  EXPECT_EQ(layout.fileBytes, uint64_t{12} + 84 + 4 + 0x80000000u + 0x80000000u);
}

}  // namespace
}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/tmd_format.h"

#include <gtest/gtest.h>

#include <array>

namespace tamrosk2 {
namespace {

TEST(TmdFormat, HeaderAndObjectTableEntryAreLittleEndianWordsInFileOrder) {
  std::array<uint8_t, kTmdHeaderBytes> header{};
  // The four bytes of the count all differ, so a wrong byte order would show: 0x01020304 must land
  // in bytes 8 to 11 as 04 03 02 01.
  PutTmdHeader({kTmdIdentifier, 0, 0x01020304}, header.data());
  EXPECT_EQ(header, (std::array<uint8_t, 12>{0x41, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1}));
  EXPECT_EQ(GetTmdHeader(header.data()).objectCount, 0x01020304u);

  // The last two words have the same bytes, FF four times, yet come back as 4294967295 and -1: the
  // primitive count is unsigned and the scale signed. The five words before them all differ, so
  // swapped fields would show.
  ObjectTableEntry entry{0x10, 2, 0x20, 3, 0, 0xFFFFFFFF, -1};
  std::array<uint8_t, kObjectEntryBytes> bytes{};
  PutObjectTableEntry(entry, bytes.data());
  EXPECT_EQ(bytes, (std::array<uint8_t, 28>{0x10, 0,    0,    0,    2,    0,    0,    0,   0x20, 0,
                                            0,    0,    3,    0,    0,    0,    0,    0,   0,    0,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  ObjectTableEntry back = GetObjectTableEntry(bytes.data());
  EXPECT_EQ(back.normalOffset, 0x20u);
  EXPECT_EQ(back.primitiveCount, 0xFFFFFFFFu);
  EXPECT_EQ(back.scale, -1);
}

TEST(TmdFormat, OnlyFlagsZeroToThreeNameAPolygonKind) {
  EXPECT_EQ(PolygonKindOfFlag(0), PolygonKind::kTriangle);
  EXPECT_EQ(PolygonKindOfFlag(1), PolygonKind::kQuadrilateral);
  EXPECT_EQ(PolygonKindOfFlag(2), PolygonKind::kLine);
  EXPECT_EQ(PolygonKindOfFlag(3), PolygonKind::kSprite);
  // The nearest values on both sides of 0 to 3 and the two ends of int32_t, so that a negative
  // flag cannot pass a check of the upper bound alone.
  for (int32_t flag : {-1, 4, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(PolygonKindOfFlag(flag), PolygonKind::kUnknown) << flag;
  }
}

}  // namespace
}  // namespace tamrosk2

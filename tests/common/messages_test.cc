// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/messages.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::Sjis;

// Every entry's bytes are exactly what iconv makes of its readable text.
TEST(Messages, BytesAreTheCodePage932FormOfTheReadableText) {
  // kOutOfMemory is taken as the last enumerator, counted from 0. When the table gains an entry
  // for a message behind it, this fails until the new last one is named here.
  ASSERT_EQ(AllMessages().size(), static_cast<size_t>(Msg::kOutOfMemory) + 1);
  for (const MessageText& message : AllMessages()) {
    EXPECT_EQ(message.bytes, Sjis(message.readable)) << message.readable;
  }
}

TEST(Messages, FormatReplacesNamesAndNumbersInOrder) {
  EXPECT_EQ(FormatMessage(Msg::kModelFileCannotOpen, {"car.ply", "PLY"}),
            Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));
  EXPECT_EQ(FormatMessage(Msg::kVertexIndexInvalid, {12, -3}),
            Sjis("PLY Polygon no.12,vertex index.-3 : 頂点ｲﾝﾃﾞｯｸｽ値が不正です.\n"));
  // INT32_MIN has no positive counterpart in 32 bits, so printing it by negating an int32_t would
  // overflow.
  EXPECT_EQ(FormatMessage(Msg::kGroupIndexInvalid, {INT32_MIN, 2147483647}),
            Sjis("GRP Group No.-2147483648 : ﾎﾟﾘｺﾞﾝ番号 2147483647 が不正です.\n"));
  // A name is copied byte for byte, '%' and Shift-JIS bytes included.
  std::string name = "100%d\x83\x5C.rsd";
  // The name stays outside Sjis() because it already holds Shift-JIS: 0x83 0x5C is one character
  // whose second byte equals a backslash.
  EXPECT_EQ(FormatMessage(Msg::kRsdCannotOpen, {name}),
            name + Sjis(":指定のRSDﾌｧｲﾙを開けません.\n"));
}

TEST(Messages, DecimalPadsLikePrintf) {
  struct Case {
    int32_t value;
    int width;
    const char* expected;
  } cases[] = {{0, 5, "    0"},
               {42, 5, "   42"},
               {-7, 5, "   -7"},
               {123456, 5, "123456"},
               {INT32_MIN, 5, "-2147483648"},
               {5, 0, "5"}};
  // The width is a minimum and the sign counts towards it: -7 gets three blanks, while 123456
  // keeps its six digits at width 5.
  for (const Case& c : cases) {
    std::string out;
    AppendDecimal(out, c.value, c.width);
    EXPECT_EQ(out, c.expected) << c.value;
  }
}

}  // namespace
}  // namespace tamrosk2

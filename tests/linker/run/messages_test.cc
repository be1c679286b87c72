// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"

namespace tamrosk2 {
namespace {

using testing::Sjis;

// Every entry's bytes are exactly what iconv makes of its readable text.
TEST(Messages, BytesAreTheCodePage932FormOfTheReadableText) {
  ASSERT_EQ(AllMessages().size(), static_cast<size_t>(Msg::kHintNoRsdName) + 1);
  for (const MessageText& message : AllMessages()) {
    EXPECT_EQ(message.bytes, Sjis(message.readable)) << message.readable;
  }
}

// The English text of every entry is plain ASCII with the same %s and %d in the same order,
// so that it stands in the Japanese one's place with the same arguments.
TEST(Messages, EnglishTextsKeepTheArgumentsOfTheJapaneseOnes) {
  auto directives = [](std::string_view text) {
    std::string found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '%') found.push_back(text[++i]);
    }
    return found;
  };
  for (const MessageText& message : AllMessages()) {
    std::string_view english = message.english;
    EXPECT_EQ(directives(english), directives(message.readable)) << english;
    EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) {
      return c == '\n' || (c >= ' ' && c <= '~');
    })) << english;
    EXPECT_TRUE(english.ends_with('\n')) << english;
  }
  EXPECT_EQ(FormatMessage(Texts::kEnglish, Msg::kVertexIndexInvalid, {12, -3}),
            "PLY polygon 12, vertex index -3: the vertex index is invalid.\n");
  EXPECT_EQ(FormatMessage(Texts::kJapanese, Msg::kModelFileCannotOpen, {"car.ply", "PLY"}),
            "car.ply:指定のPLYﾌｧｲﾙを開けません.\n");
  EXPECT_EQ(FormatMessage(Texts::kShiftJis, Msg::kModelFileCannotOpen, {"car.ply", "PLY"}),
            Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));
}

TEST(Messages, FormatReplacesNamesAndNumbersInOrder) {
  EXPECT_EQ(FormatMessage(Msg::kModelFileCannotOpen, {"car.ply", "PLY"}),
            Sjis("car.ply:指定のPLYﾌｧｲﾙを開けません.\n"));
  EXPECT_EQ(FormatMessage(Msg::kVertexIndexInvalid, {12, -3}),
            Sjis("PLY Polygon no.12,vertex index.-3 : 頂点ｲﾝﾃﾞｯｸｽ値が不正です.\n"));
  EXPECT_EQ(FormatMessage(Msg::kGroupIndexInvalid, {INT32_MIN, 2147483647}),
            Sjis("GRP Group No.-2147483648 : ﾎﾟﾘｺﾞﾝ番号 2147483647 が不正です.\n"));
  // A name is copied byte for byte, '%' and Shift-JIS bytes included.
  std::string name = "100%d\x83\x5C.rsd";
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
  for (const Case& c : cases) {
    std::string out;
    AppendDecimal(out, c.value, c.width);
    EXPECT_EQ(out, c.expected) << c.value;
  }
}

}  // namespace
}  // namespace tamrosk2

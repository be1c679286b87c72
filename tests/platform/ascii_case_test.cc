// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace tamrosk2::platform {
namespace {

TEST(AsciiCase, FoldsOnlyTheCapitalLetters) {
  // '@' and '[' sit right before 'A' and after 'Z'; 0xC1 is 'A' with bit 7 set, as in a
  // Shift-JIS lead byte.
  EXPECT_EQ(LowerAscii("@AZ[ az\xC1\x8A"), "@az[ az\xC1\x8A");
  EXPECT_EQ(LowerAscii("CUBE.Rsd"), "cube.rsd");
  EXPECT_EQ(LowerAscii('Q'), 'q');
}

}  // namespace
}  // namespace tamrosk2::platform

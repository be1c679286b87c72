// SPDX-License-Identifier: GPL-3.0-or-later
// The words tmdtool's reports use for packets, and the check assertion that names them.
#include "tmdtool/tmd/packet_names.h"

#include <gtest/gtest.h>

#include "tmdtool/passes_tmd_check.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

// Pins the exact wording of packet descriptions and of the errors that PassesTmdCheck reports, so
// a change of phrase in either fails here.
TEST(TmdtoolPacketNames, ModeCodesAndBlendModes) {
  EXPECT_EQ(DescribeModeText(0x22), "flat triangle, lit, semi-transparent");
  EXPECT_EQ(DescribeModeText(0x7e), "sprite, 16 x 16, semi-transparent");
  // Bit 1 of the mode code adds the semi-transparent ending: 0x22 and 0x7e have it, 0x24 does not.
  EXPECT_EQ(DescribeModeText(0x24), "flat textured triangle, lit");
  EXPECT_STREQ(BlendModeName(BlendMode::kAddQuarter),
               "the background plus a quarter of the primitive");
}

TEST(TmdtoolPacketNames, TheAssertionForOtherTestsNamesEachError) {
  std::string file = testing::TwoObjects();
  EXPECT_TRUE(PassesTmdCheck(file));
  // The first byte of a packet is its olen, 5 for mode 0x28, so this one change yields exactly one
  // error line.
  file[testing::at::kPacket0] = 6;
  ::testing::AssertionResult result = PassesTmdCheck(file);
  EXPECT_FALSE(result);
  EXPECT_STREQ(result.message(),
               "error: object 0, packet 0 at file offset 68: olen is 6, but mode 0x28 (flat "
               "quadrilateral, lit) has olen 5\n");
}

}  // namespace
}  // namespace tamrosk2::tmdtool

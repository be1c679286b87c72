// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/packet_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tamrosk2 {
namespace {

// Holds the table of packet layouts to written-out answers: which mode codes have rows, which row
// a header or a choice of colours picks, how the flag byte is made and where a MAT line keeps its
// colours and UVs. The look-ups return pointers into one table, so many checks compare addresses.
// These three sets are the expected answers for the linker's modes; a mode added to the table must
// be entered here, and the counts of 26 and 52 rows raised with it.
const std::set<int> kSupported = {32, 33, 36, 37, 40, 41, 44, 45,  48,  49,  52,
                                  53, 56, 57, 60, 61, 64, 80, 100, 108, 116, 124};
const std::set<int> kTwoRows = {32, 40, 48, 56};
const std::set<int> kTextured = {36, 37, 44, 45, 52, 53, 60, 61, 100, 108, 116, 124};

TEST(PacketLayouts, EverySupportedModeHasItsRowsAndNoOtherModeHasOne) {
  // 22 supported modes, four of them with a second row: 22 + 4 = 26.
  EXPECT_EQ(LinkerPacketLayouts().size(), 26u);
  // An int, because a uint8_t wraps from 255 to 0 and the loop would never end.
  for (int mode = 0; mode < 256; ++mode) {
    const PacketLayout* single = FindPacketLayout(static_cast<uint8_t>(mode), false);
    const PacketLayout* perVertex = FindPacketLayout(static_cast<uint8_t>(mode), true);
    if (!kSupported.contains(mode)) {
      EXPECT_EQ(single, nullptr) << mode;
      EXPECT_EQ(perVertex, nullptr) << mode;
      continue;
    }
    ASSERT_NE(single, nullptr) << mode;
    ASSERT_NE(perVertex, nullptr) << mode;
    EXPECT_EQ(single->mode, mode);
    EXPECT_EQ(perVertex->mode, mode);
    if (kTwoRows.contains(mode)) {
      EXPECT_EQ(single->row, ColourRow::kSingle) << mode;
      EXPECT_EQ(perVertex->row, ColourRow::kPerVertex) << mode;
    } else {
      // The choice of colours means nothing for these codes.
      EXPECT_EQ(single, perVertex) << mode;
      EXPECT_EQ(single->row, ColourRow::kOnly) << mode;
    }
    EXPECT_EQ(UsesTexture(*single), kTextured.contains(mode)) << mode;
  }
}

TEST(PacketLayouts, HeaderPicksTheRowByBitTwoOfTheFlagByte) {
  for (int mode : kTwoRows) {
    for (uint8_t flag = 0; flag < 8; ++flag) {
      const PacketLayout* layout = FindPacketLayoutForHeader(flag, static_cast<uint8_t>(mode));
      ASSERT_NE(layout, nullptr);
      EXPECT_EQ(layout->row, flag >= 4 ? ColourRow::kPerVertex : ColourRow::kSingle);
      // What the builder makes of the row's rule lands back on the same row.
      EXPECT_EQ(FindPacketLayoutForHeader(FlagByte(layout->flagRule, flag & 3), layout->mode),
                layout);
    }
  }
}

TEST(PacketLayouts, EachLinkerRowHasASemiTransparentTwinThatTheLinkerNeverWrites) {
  std::span<const PacketLayout> all = AllPacketLayouts();
  ASSERT_EQ(all.size(), 52u);
  for (size_t r = 0; r < 26; ++r) {
    const PacketLayout& opaque = all[r];
    // The table holds the 26 linker rows first and their twins behind them in the same order, so
    // row r and row r + 26 belong together.
    const PacketLayout& twin = all[r + 26];
    SCOPED_TRACE(::testing::Message() << "mode " << int(opaque.mode) << " row " << r);
    EXPECT_TRUE(opaque.linker);
    EXPECT_FALSE(twin.linker);
    // Bit 1 of the mode marks semi-transparency: 32 (0x20) becomes 34 (0x22).
    EXPECT_EQ(twin.mode, opaque.mode | 2);
    EXPECT_EQ(twin.row, opaque.row);
    EXPECT_EQ(twin.olen, opaque.olen);
    EXPECT_EQ(twin.ilen, opaque.ilen);
    // Runs over all kMaxBodyWords, so the entries behind ilen must match as well.
    for (size_t i = 0; i < kMaxBodyWords; ++i) {
      EXPECT_EQ(twin.words[i].kind, opaque.words[i].kind);
      EXPECT_EQ(twin.words[i].a, opaque.words[i].a);
      EXPECT_EQ(twin.words[i].b, opaque.words[i].b);
    }
    // A header finds the twin; the linker's own look-up does not, and the twin leads back.
    uint8_t flag = opaque.row == ColourRow::kPerVertex ? 4 : 0;
    EXPECT_EQ(FindPacketLayoutForHeader(flag, twin.mode), &twin);
    EXPECT_EQ(FindPacketLayout(twin.mode, flag != 0), nullptr);
    EXPECT_EQ(&OpaqueTwin(twin), &opaque);
    EXPECT_EQ(&OpaqueTwin(opaque), &opaque);
    EXPECT_EQ(HasColourRows(twin.mode), opaque.row != ColourRow::kOnly);
  }
  // 0x22, a flat lit triangle drawn semi-transparent, and codes the format does not define.
  EXPECT_EQ(FindPacketLayoutForHeader(0, 0x22)->ilen, 3);
  // Several are near misses: 0x41, 0x43 and 0x44 lie just above the line code 0x40, and 0x60 and
  // 0x65 lie around the sprite code 0x64.
  for (int mode : {0x00, 0x1f, 0x43, 0x41, 0x44, 0x60, 0x65, 0x80, 0xff}) {
    EXPECT_EQ(FindPacketLayoutForHeader(0, static_cast<uint8_t>(mode)), nullptr) << mode;
  }
}

TEST(PacketLayouts, DecodesTheWordsOfAPacket) {
  // 04 03 00 20: olen 4, ilen 3, flag 0, mode 32 (flat lit triangle, one colour).
  const PacketLayout* layout = FindPacketLayoutForHeader(0x00, 0x20);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->olen, 4);
  ASSERT_EQ(layout->ilen, 3);
  EXPECT_EQ(layout->words[0].kind, WordKind::kColourAndMode);
  EXPECT_EQ(layout->words[1].kind, WordKind::kNormalVertex);
  EXPECT_EQ(layout->words[1].a, 0);
  EXPECT_EQ(layout->words[2].kind, WordKind::kVertexPair);
  // a and b are positions in the polygon's lists, not indices: word 1 covers corner 0, this word
  // corners 1 and 2.
  EXPECT_EQ(layout->words[2].a, 1);
  EXPECT_EQ(layout->words[2].b, 2);
  // The header word counts too: 4 + 3 * 4 = 16.
  EXPECT_EQ(PacketBytes(*layout), 16u);

  // Mode 100: position and page, U V and CLUT, width and height.
  const PacketLayout* sprite = FindPacketLayoutForHeader(0x03, 100);
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->ilen, 3);
  EXPECT_EQ(sprite->words[0].kind, WordKind::kVertexTexturePage);
  EXPECT_EQ(sprite->words[1].kind, WordKind::kUvClut);
  EXPECT_EQ(sprite->words[2].kind, WordKind::kSpriteSize);
}

TEST(PacketLayouts, NoPacketIsLongerThanFortyFourBytes) {
  size_t longest = 0;
  for (const PacketLayout& layout : AllPacketLayouts()) {
    longest = std::max(longest, PacketBytes(layout));
  }
  EXPECT_EQ(longest, 44u);
  // Packet buffers are sized by this constant, so it must grow with the longest layout. 44 is the
  // header and ten body words.
  EXPECT_EQ(longest, kMaxPacketBytes);
}

// kLowBits keeps bits 0 and 1, so 10 (binary 1010) gives 2 and -1, with all bits set, gives 3.
// kLowBitsPlusFour adds 4 to that, which marks the kPerVertex row. kOne ignores the flags, and
// kSprite keeps bit 1 but forces bit 0 on, so 0 gives 1 and 2 gives 3.
TEST(PacketLayouts, FlagByteRules) {
  struct Case {
    FlagRule rule;
    int32_t flags;
    uint8_t expected;
  } cases[] = {
      {FlagRule::kLowBits, 0, 0},
      {FlagRule::kLowBits, 7, 3},
      {FlagRule::kLowBits, -1, 3},
      {FlagRule::kLowBits, 10, 2},
      {FlagRule::kLowBitsPlusFour, 0, 4},
      {FlagRule::kLowBitsPlusFour, 3, 7},
      {FlagRule::kLowBitsPlusFour, 2, 6},
      {FlagRule::kOne, 0, 1},
      {FlagRule::kOne, 2, 1},
      {FlagRule::kOne, -1, 1},
      {FlagRule::kSprite, 0, 1},
      {FlagRule::kSprite, 1, 1},
      {FlagRule::kSprite, 2, 3},
      {FlagRule::kSprite, -1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FlagByte(c.rule, c.flags), c.expected)
        << static_cast<int>(c.rule) << " flags " << c.flags;
  }
}

TEST(PacketLayouts, ColourPositionsFollowTheTextureWords) {
  // A colour takes three values, so without a texture colour 2 starts at 2 * 3 = 6. With one, the
  // texture number and four U V pairs come first, 1 + 4 * 2 = 9 values, even for the triangles of
  // mode 37; colour 3 of mode 61 then starts at 9 + 9 = 18.
  EXPECT_EQ(ColourValuePosition(*FindPacketLayout(49, false), 2), 6u);
  EXPECT_EQ(ColourValuePosition(*FindPacketLayout(80, false), 1), 3u);
  EXPECT_EQ(ColourValuePosition(*FindPacketLayout(37, false), 0), 9u);
  EXPECT_EQ(ColourValuePosition(*FindPacketLayout(61, false), 3), 18u);
  EXPECT_EQ(UvValuePosition(0), 1u);
  // The pairs start behind the texture number: 1 + 3 * 2 = 7.
  EXPECT_EQ(UvValuePosition(3), 7u);
}

}  // namespace
}  // namespace tamrosk2

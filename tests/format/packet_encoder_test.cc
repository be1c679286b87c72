// SPDX-License-Identifier: GPL-3.0-or-later
// The linker's per-packet checks as refusal codes, and the MAT line chosen for a layout making
// that layout again.
#include "format/packet_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tamrosk2 {
namespace {

// Exercises the way from a polygon record and a material record to a packet. Index and polygon
// number checks name the first thing wrong, and MakePacket either reports a length that matches
// the layout or refuses and leaves its output alone. The last test goes the other way:
// ChooseMaterial turns a layout and a flag byte into a MAT line, from which PacketLayoutFor and
// FlagByte must get the same two back. Normals left out of a polygon are zero.
PolygonRecord Polygon(int32_t flag, std::array<int32_t, 4> vertices,
                      std::array<int32_t, 4> normals = {}) {
  return PolygonRecord{flag, vertices, normals};
}

// Kinds 0, 1 and 7 have all four vertex positions checked, so a triangle is refused for a 9 in the
// place it doesn't use. A sprite (kind 3) has only position 0 checked, since 32 and 24 in {3, 32,
// 24, 99} are its size. Normals are checked in all four positions whatever the kind. In "both",
// the vertex at position 1 is reported although the normal at position 0 is wrong too.
TEST(PacketEncoder, IndicesOutsideTheirListsAreRefusedVerticesFirst) {
  // Four vertices and two normals, or none.
  struct Case {
    const char* name;
    PolygonRecord polygon;
    // With 0 the normal indices aren't looked at, so {99, -1, 7, 7} passes.
    int64_t normalCount;
    PacketRefusal refusal;
    // Place of the refused index within its own list, 0 to 3; also 0 when nothing is refused.
    int32_t position;
  } cases[] = {
      {"all fit", Polygon(0, {0, 1, 3, 0}, {1, 1, 0, 0}), 2, PacketRefusal::kNone, 0},
      {"past the end", Polygon(0, {0, 1, 4, 0}), 2, PacketRefusal::kVertexIndex, 2},
      {"negative", Polygon(1, {-1, 1, 2, 3}), 2, PacketRefusal::kVertexIndex, 0},
      {"unused position", Polygon(0, {0, 1, 2, 9}), 2, PacketRefusal::kVertexIndex, 3},
      {"unknown kind", Polygon(7, {0, 1, 2, 4}), 2, PacketRefusal::kVertexIndex, 3},
      {"sprite size", Polygon(3, {3, 32, 24, 99}), 2, PacketRefusal::kNone, 0},
      {"sprite position", Polygon(3, {4, 1, 1, 0}), 2, PacketRefusal::kVertexIndex, 0},
      {"normal", Polygon(2, {0, 1, 0, 0}, {0, 2, 0, 0}), 2, PacketRefusal::kNormalIndex, 1},
      {"negative normal", Polygon(3, {0, 8, 8, 0}, {0, 0, 0, -5}), 2, PacketRefusal::kNormalIndex,
       3},
      {"no normals", Polygon(0, {0, 1, 2, 0}, {99, -1, 7, 7}), 0, PacketRefusal::kNone, 0},
      {"both", Polygon(0, {0, 5, 2, 0}, {3, 0, 0, 0}), 2, PacketRefusal::kVertexIndex, 1},
  };
  for (const Case& c : cases) {
    IndexCheck check = CheckPolygonIndices(c.polygon, 4, c.normalCount);
    EXPECT_EQ(check.refusal, c.refusal) << c.name;
    EXPECT_EQ(check.position, c.position) << c.name;
  }
  // Numbers run from 0 to count - 1, so with no polygons even 0 is refused.
  EXPECT_EQ(CheckPolygonNumber(-1, 3), PacketRefusal::kPolygonNumber);
  EXPECT_EQ(CheckPolygonNumber(0, 3), PacketRefusal::kNone);
  EXPECT_EQ(CheckPolygonNumber(2, 3), PacketRefusal::kNone);
  EXPECT_EQ(CheckPolygonNumber(3, 3), PacketRefusal::kPolygonNumber);
  EXPECT_EQ(CheckPolygonNumber(0, 0), PacketRefusal::kPolygonNumber);
}

// `values` must fit into material.values; places behind its end keep what a new MaterialRecord
// holds. The "no texture number" case relies on this: an unset first value must not pass for
// texture 0.
MaterialRecord Material(int32_t flags, char shading, char letter, std::vector<int32_t> values) {
  MaterialRecord material;
  material.polygonNumber = 0;
  material.flags = flags;
  // 'F' is 0x46 and 'G' is 0x47, so the low bit alone gives 0 for F and 1 for G.
  material.shading = static_cast<uint8_t>(shading & 1);
  material.materialType = letter;
  for (size_t i = 0; i < values.size(); ++i) material.values[i] = values[i];
  return material;
}

// Cases with two faults fix the order of the checks: polygon kind, then bit 2 of the flags, then
// the texture number. Flags of -1 have bit 2 set, so that sprite is refused as unsupported before
// its texture 9 is looked up. A sprite needs a texture even when its letter is C.
TEST(PacketEncoder, MatLinesTheLinkerRefusesWriteNothingAndSayWhy) {
  const PolygonRecord triangle = Polygon(0, {0, 1, 2, 0});
  const PolygonRecord sprite = Polygon(3, {0, 16, 16, 0});
  const PolygonRecord line = Polygon(2, {0, 1, 0, 0});
  struct Case {
    const char* name;
    PolygonRecord polygon;
    MaterialRecord material;
    size_t textures;
    PacketRefusal refusal;
  } cases[] = {
      {"untextured", triangle, Material(0, 'F', 'C', {1, 2, 3}), 0, PacketRefusal::kNone},
      {"textured", triangle, Material(1, 'G', 'T', {1}), 2, PacketRefusal::kNone},
      {"kind 4", Polygon(4, {0, 1, 2, 0}), Material(0, 'F', 'C', {}), 2,
       PacketRefusal::kPolygonKind},
      {"kind -1 before the texture", Polygon(-1, {}), Material(0, 'F', 'T', {9}), 0,
       PacketRefusal::kPolygonKind},
      {"flags bit 2", triangle, Material(4, 'F', 'C', {}), 0, PacketRefusal::kUnsupported},
      {"flags bit 2 of a line", line, Material(6, 'F', 'G', {}), 0, PacketRefusal::kUnsupported},
      {"flags bit 2 before the texture", sprite, Material(-1, 'F', 'T', {9}), 0,
       PacketRefusal::kUnsupported},
      {"texture past the table", triangle, Material(0, 'F', 'D', {2}), 2,
       PacketRefusal::kTextureNumber},
      {"negative texture", triangle, Material(0, 'F', 'H', {-1}), 2, PacketRefusal::kTextureNumber},
      {"no texture number", triangle, Material(0, 'F', 'T', {}), 2, PacketRefusal::kTextureNumber},
      {"sprite without a table", sprite, Material(0, 'F', 'C', {0}), 0,
       PacketRefusal::kTextureNumber},
  };
  const std::vector<TextureEntry> table = {{0x0011, 0x0022}, {0x0123, 0x7654}};
  for (const Case& c : cases) {
    std::array<uint8_t, kMaxPacketBytes> bytes;
    // The 0xEE fill and the length of 99 are marks that a refused call must leave as they are.
    bytes.fill(0xEE);
    size_t length = 99;
    // Shows only the first c.textures entries, so with 2 the valid numbers are 0 and 1, and with 0
    // every number is refused.
    std::span<const TextureEntry> textures(table.data(), c.textures);
    EXPECT_EQ(MakePacket(c.polygon, c.material, textures, bytes.data(), length), c.refusal)
        << c.name;
    if (c.refusal == PacketRefusal::kNone) {
      EXPECT_EQ(length, PacketBytes(*PacketLayoutFor(c.polygon, c.material))) << c.name;
      continue;
    }
    EXPECT_EQ(length, 99u) << c.name;
    EXPECT_EQ(bytes[0], 0xEE) << c.name;
  }
}

TEST(PacketEncoder, TheMatLineChosenForARowMakesThatRowAndItsFlagByte) {
  for (const PacketLayout& layout : LinkerPacketLayouts()) {
    const ModeTraits& traits = layout.traits;
    // A polygon line of the row's kind; a sprite of its size, or 32 x 24 for the free size.
    PolygonRecord polygon = Polygon(static_cast<int32_t>(traits.kind), {0, 1, 2, 3});
    if (traits.kind == PolygonKind::kSprite) {
      int32_t side = traits.spriteSide;
      // A sprite keeps its width and height in positions 1 and 2, so a side of 8 gives {0, 8, 8,
      // 0}.
      polygon.vertexIndex = {0, side == 0 ? 32 : side, side == 0 ? 24 : side, 0};
    }
    // Every flag byte the linker writes for the row: a polygon's bit 0 is its mode's.
    for (int32_t flags = 0; flags < 4; ++flags) {
      bool polygonKind = traits.mayBeDoubleSided;
      // Lit rows of these kinds go on with flags 0 and 2, unlit ones with 1 and 3; the other kinds
      // take all four.
      if (polygonKind && (flags & 1) != (traits.lit ? 0 : 1)) continue;
      uint8_t flagByte = FlagByte(layout.flagRule, flags);
      SCOPED_TRACE(::testing::Message() << "mode " << int(layout.mode) << " row " << int(layout.row)
                                        << " flag byte " << int(flagByte));
      MaterialChoice choice = ChooseMaterial(layout, flagByte);
      MaterialRecord material = Material(choice.flags, choice.shading, choice.material, {0});
      // Compares addresses, so both look-ups must hand out rows of the same table; an equal copy
      // would fail.
      EXPECT_EQ(PacketLayoutFor(polygon, material), &layout);
      // Compares flag bytes, not flags, because a rule can make one byte of several flags: kOne
      // gives 1 for both 0 and 2.
      EXPECT_EQ(FlagByte(layout.flagRule, choice.flags), flagByte);
    }
  }
}

}  // namespace
}  // namespace tamrosk2

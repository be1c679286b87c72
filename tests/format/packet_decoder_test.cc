// SPDX-License-Identifier: GPL-3.0-or-later
// Every row of the table of packet layouts decodes into the fields its traits promise, and a
// semi-transparent packet blends as its texture page says.
#include "format/packet_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "format/packet_layouts.h"

namespace tamrosk2 {
namespace {

TEST(PacketDecoder, EveryRowFillsTheFieldsItsTraitsPromise) {
  for (const PacketLayout& layout : AllPacketLayouts()) {
    const ModeTraits& traits = layout.traits;
    SCOPED_TRACE(::testing::Message() << "mode " << int(layout.mode) << " row " << int(layout.row));
    ASSERT_NE(traits.kind, PolygonKind::kUnknown);
    // Each word a different value: 0x?B?A?9?8 for word k = 8 + k.
    std::vector<uint8_t> body;
    for (size_t i = 0; i < layout.ilen; ++i) {
      for (int b = 0; b < 4; ++b) body.push_back(static_cast<uint8_t>(16 * i + b));
    }
    DecodedPacket packet = DecodePacket(layout, 0x02, body);
    EXPECT_EQ(packet.traits.semiTransparent, !layout.linker);
    EXPECT_EQ(packet.doubleSided, traits.vertices >= 3);
    EXPECT_EQ(packet.vertexCount, traits.vertices);
    int normals = !traits.lit ? 0 : traits.gouraud ? traits.vertices : 1;
    EXPECT_EQ(packet.normalCount, normals);
    int uvs = traits.kind == PolygonKind::kSprite ? 1 : traits.textured ? traits.vertices : 0;
    EXPECT_EQ(packet.uvCount, uvs);
    EXPECT_EQ(packet.hasTexture, traits.textured);
    EXPECT_EQ(packet.hasSize, traits.kind == PolygonKind::kSprite && traits.spriteSide == 0);
    // Colours: none on lit textured polygons and sprites; lit untextured ones have one, or
    // one a vertex on the G rows; unlit ones one a vertex when Gouraud; lines one or two.
    int colours = 1;
    if ((traits.textured && traits.lit) || traits.kind == PolygonKind::kSprite) {
      colours = 0;
    } else if (traits.kind == PolygonKind::kLine) {
      colours = traits.gouraud ? 2 : 1;
    } else if (traits.lit) {
      colours = layout.row == ColourRow::kPerVertex ? traits.vertices : 1;
    } else if (traits.gouraud) {
      colours = traits.vertices;
    }
    EXPECT_EQ(packet.colourCount, colours);
    EXPECT_EQ(traits.gradation, colours > 1);
    EXPECT_EQ(packet.blend == BlendMode::kOpaque, layout.linker);
    // The mode code's own traits are those of its first row, which differ from the G row's
    // only in the colour per vertex.
    EXPECT_EQ(DescribeMode(layout.mode).lit, traits.lit);
    EXPECT_EQ(DescribeMode(layout.mode).kind, traits.kind);
  }
  EXPECT_EQ(DescribeMode(0x22).kind, PolygonKind::kTriangle);
  EXPECT_EQ(DescribeMode(0x00).kind, PolygonKind::kUnknown);
  EXPECT_EQ(DescribeMode(0x66).kind, PolygonKind::kSprite);
  EXPECT_EQ(DescribeMode(0x65).kind, PolygonKind::kUnknown);
}

TEST(PacketDecoder, SemiTransparentPacketsBlendByTheirTexturePage) {
  // A textured packet takes the blend mode from bits 5-6 of its texture page; an untextured
  // one always blends half and half.
  struct Case {
    uint8_t mode;
    uint16_t page;
    BlendMode blend;
  } cases[] = {
      {0x26, 0x000a, BlendMode::kAverage},  {0x26, 0x002a, BlendMode::kAdd},
      {0x26, 0x004a, BlendMode::kSubtract}, {0x26, 0x006a, BlendMode::kAddQuarter},
      {0x24, 0x006a, BlendMode::kOpaque},   {0x66, 0x0040, BlendMode::kSubtract},
      {0x22, 0x0060, BlendMode::kAverage},  {0x52, 0x0060, BlendMode::kAverage},
  };
  for (const Case& c : cases) {
    const PacketLayout* layout = FindPacketLayoutForHeader(0, c.mode);
    ASSERT_NE(layout, nullptr);
    std::vector<uint8_t> body(4 * layout->ilen, 0);
    // The page id lies in the high half of word 1 (polygons) or word 0 (sprites); an untextured
    // packet has a vertex index there, which means nothing to blending.
    size_t at = (c.mode >= 0x60 ? 0 : 4) + 2;
    body[at] = static_cast<uint8_t>(c.page);
    body[at + 1] = static_cast<uint8_t>(c.page >> 8);
    EXPECT_EQ(DecodePacket(*layout, 0, body).blend, c.blend) << int(c.mode) << " " << c.page;
  }
}

}  // namespace
}  // namespace tamrosk2

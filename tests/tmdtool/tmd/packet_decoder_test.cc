// SPDX-License-Identifier: GPL-3.0-or-later
// The mode code read bit by bit agrees with the shared table of packet layouts for every
// row, and each row's words land in their fields.
#include "tmdtool/tmd/packet_decoder.h"

#include <gtest/gtest.h>

#include "format/packet_layouts.h"
#include "tmdtool/passes_tmd_check.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

bool HasWord(const PacketLayout& layout, WordKind kind) {
  for (size_t i = 0; i < layout.ilen; ++i) {
    if (layout.words[i].kind == kind) return true;
  }
  return false;
}

TEST(TmdtoolPacketDecoder, ModeBitsAgreeWithEveryLayoutOfTheTable) {
  for (const PacketLayout& layout : AllPacketLayouts()) {
    ModeTraits traits = DescribeMode(layout.mode);
    SCOPED_TRACE(::testing::Message() << "mode " << int(layout.mode) << " row " << int(layout.row));
    ASSERT_NE(traits.kind, PolygonKind::kUnknown);
    EXPECT_EQ(traits.lit, HasWord(layout, WordKind::kNormalVertex));
    EXPECT_EQ(traits.textured, UsesTexture(layout));
    // Each word a different value: 0x?B?A?9?8 for word k = 8 + k.
    std::vector<uint8_t> body;
    for (size_t i = 0; i < layout.ilen; ++i) {
      for (int b = 0; b < 4; ++b) body.push_back(static_cast<uint8_t>(16 * i + b));
    }
    DecodedPacket packet = DecodePacket(layout, 0x02, body);
    EXPECT_EQ(traits.semiTransparent, !layout.linker);
    EXPECT_EQ(packet.doubleSided, traits.vertices >= 3);
    EXPECT_EQ(packet.vertexCount, traits.vertices);
    int normals = !traits.lit ? 0 : traits.gouraud ? traits.vertices : 1;
    EXPECT_EQ(packet.normalCount, normals);
    int uvs = traits.kind == PolygonKind::kSprite ? 1 : traits.textured ? traits.vertices : 0;
    EXPECT_EQ(packet.uvCount, uvs);
    EXPECT_EQ(packet.hasTexture, traits.textured);
    EXPECT_EQ(packet.hasSize, (layout.mode & ~2) == 100);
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
    EXPECT_EQ(packet.blend == BlendMode::kOpaque, layout.linker);
  }
  EXPECT_EQ(DescribeMode(0x22).kind, PolygonKind::kTriangle);
  EXPECT_EQ(DescribeMode(0x00).kind, PolygonKind::kUnknown);
  EXPECT_EQ(DescribeMode(0x66).kind, PolygonKind::kSprite);
  EXPECT_EQ(DescribeMode(0x65).kind, PolygonKind::kUnknown);
}

TEST(TmdtoolPacketDecoder, SemiTransparentPacketsBlendByTheirTexturePage) {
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
  EXPECT_EQ(DescribeModeText(0x22), "flat triangle, lit, semi-transparent");
  EXPECT_EQ(DescribeModeText(0x7e), "sprite, 16 x 16, semi-transparent");
  EXPECT_EQ(DescribeModeText(0x24), "flat textured triangle, lit");
  EXPECT_STREQ(BlendModeName(BlendMode::kAddQuarter),
               "the background plus a quarter of the primitive");
}

TEST(TmdtoolPacketDecoder, TexturePageAndClutIds) {
  // The ids of the linker's own examples: 4-bit at (640, 0), CLUT at (0, 480); 8-bit at
  // (640, 256), CLUT at (256, 500): 0x9A and 500 << 6 | 16.
  TexturePage page = DecodeTexturePage(0x009A);
  EXPECT_EQ(page.x, 640);
  EXPECT_EQ(page.y, 256);
  EXPECT_EQ(page.pixelMode, 1);
  EXPECT_EQ(page.Columns(), 128);
  ClutPosition clut = DecodeClut(500 << 6 | 16);
  EXPECT_EQ(clut.x, 256);
  EXPECT_EQ(clut.y, 500);
  EXPECT_EQ(DecodeTexturePage(0x011F).x, 960);
  EXPECT_EQ(DecodeTexturePage(0x011F).BitsPerPixel(), 16);
}

TEST(TmdtoolPacketDecoder, TheAssertionForOtherTestsNamesEachError) {
  std::string file = testing::TwoObjects();
  EXPECT_TRUE(PassesTmdCheck(file));
  file[testing::at::kPacket0] = 6;
  ::testing::AssertionResult result = PassesTmdCheck(file);
  EXPECT_FALSE(result);
  EXPECT_STREQ(result.message(),
               "error: object 0, packet 0 at file offset 68: olen is 6, but mode 0x28 (flat "
               "quadrilateral, lit) has olen 5\n");
}

}  // namespace
}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The file and block headers both ways, the texture page and CLUT ids both ways, and the page
// offset that moves texture coordinates.
#include "format/tim_format.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>

namespace tamrosk2 {
namespace {

TEST(TimFormat, HeadersAreLittleEndianFieldsInFileOrder) {
  // An 8-bit file with a CLUT block; a 256-entry CLUT at (256, 500): 12 + 512 bytes.
  std::array<uint8_t, kTimFileHeaderBytes> file{};
  PutTimFileHeader({kTimIdentifier, kTimHasClut | 1}, file.data());
  EXPECT_EQ(file, (std::array<uint8_t, 8>{0x10, 0, 0, 0, 9, 0, 0, 0}));
  TimFileHeader header = GetTimFileHeader(file.data());
  EXPECT_EQ(header.identifier, kTimIdentifier);
  EXPECT_EQ(header.PixelMode(), 1u);
  EXPECT_TRUE(header.HasClut());
  EXPECT_FALSE(GetTimFileHeader(std::array<uint8_t, 8>{0x10, 0, 0, 0, 0xF7}.data()).HasClut());

  std::array<uint8_t, kTimBlockHeaderBytes> block{};
  PutTimBlockHeader({524, 256, 500, 256, 1}, block.data());
  EXPECT_EQ(block, (std::array<uint8_t, 12>{0x0C, 2, 0, 0, 0, 1, 0xF4, 1, 0, 1, 1, 0}));
  TimBlockHeader back = GetTimBlockHeader(block.data());
  EXPECT_EQ(back.length, 524u);
  EXPECT_EQ(back.x, 256);
  EXPECT_EQ(back.y, 500);
  EXPECT_EQ(back.width, 256);
  EXPECT_EQ(back.height, 1);
  EXPECT_EQ(back.WordBytes(), 512u);
  // The largest block: 65535 x 65535 words, more than 32 bits of bytes.
  EXPECT_EQ((TimBlockHeader{0, 0, 0, 0xFFFF, 0xFFFF}.WordBytes()), 0xFFFFu * 0xFFFFu * 2ull);
}

TEST(TimFormat, PageAndClutIdsAreMadeAndTakenApart) {
  // The ids of the linker's own examples: 4-bit at (640, 0), CLUT at (0, 480); 8-bit at
  // (640, 256), CLUT at (256, 500); and a 16-bit page at the far corner.
  struct Page {
    uint32_t mode, x, y;
    uint16_t id;
    int bits, columns;
  } pages[] = {{0, 640, 0, 0x000A, 4, 64},
               {1, 640, 256, 0x009A, 8, 128},
               {2, 960, 256, 0x011F, 16, 256},
               {0, 320 + 63, 255, 0x0005, 4, 64}};
  for (const Page& p : pages) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
    EXPECT_EQ(TimTexturePageId(p.mode, p.x, p.y), p.id);
    EXPECT_EQ(p.id & kUnusedPageBits, 0);
    TexturePage page = DecodeTexturePage(p.id);
    EXPECT_EQ(page.x, static_cast<int>(p.x / 64 * 64));
    EXPECT_EQ(page.y, static_cast<int>(p.y / 256 * 256));
    EXPECT_EQ(page.pixelMode, static_cast<int>(p.mode));
    EXPECT_EQ(page.blendMode, 0);
    EXPECT_EQ(page.BitsPerPixel(), p.bits);
    EXPECT_EQ(page.Columns(), p.columns);
  }
  EXPECT_EQ(DecodeTexturePage(0x006A).blendMode, 3);
  for (auto [x, y, id] :
       {std::tuple{0, 480, 0x7800}, {256, 500, 500 << 6 | 16}, {1008, 511, 0x7FFF}}) {
    EXPECT_EQ(TimClutId(x, y), id);
    ClutPosition clut = DecodeClut(static_cast<uint16_t>(id));
    EXPECT_EQ(clut.x, x);
    EXPECT_EQ(clut.y, y);
  }
}

TEST(TimFormat, AnImagesOffsetInItsPageMovesItsCoordinatesBothWays) {
  // 4-bit at (648, 16): 8 words, 32 texels, from the page's left edge, 16 lines down.
  TextureEntry entry = TimTextureEntry(0, 648, 16, 0x7800);
  EXPECT_EQ(entry.texturePage, 0x000A);
  EXPECT_EQ(entry.clut, 0x7800);
  EXPECT_EQ(entry.uOffset, 32);
  EXPECT_EQ(entry.vOffset, 16);
  EXPECT_EQ(TimTextureEntry(1, 700, 300, 0).uOffset, 120);  // 60 words of two texels
  EXPECT_EQ(TimTextureEntry(2, 700, 300, 0).uOffset, 60);
  EXPECT_EQ(TimTextureEntry(2, 700, 300, 0).vOffset, 44);
  // Modulo 256 both ways, from any value a MAT line holds.
  EXPECT_EQ(CoordinateInPage(240, 32), 16);
  EXPECT_EQ(CoordinateInPage(-1, 0), 255);
  EXPECT_EQ(CoordinateInPage(static_cast<int32_t>(0x80808080u), 16), 0x90);
  for (int offset : {0, 1, 32, 255}) {
    for (int u = 0; u < 256; ++u) {
      uint8_t inPage = CoordinateInPage(u, static_cast<uint8_t>(offset));
      EXPECT_EQ(CoordinateInImage(inPage, static_cast<uint8_t>(offset)), u);
    }
  }
}

}  // namespace
}  // namespace tamrosk2

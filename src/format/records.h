// SPDX-License-Identifier: GPL-3.0-or-later
// The records that both programs know: what an RSD file contributes to a TMD file, the PLY
// and MAT lines as read, texture ids, and vertices and normals as stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tamrosk2 {

// What one RSD file contributed, seven signed 32-bit counters in this order.
struct ObjectSummary {
  int32_t vertexBytes = 0;
  int32_t vertexCount = 0;
  int32_t normalBytes = 0;
  int32_t normalCount = 0;
  int32_t primitiveBytes = 0;
  int32_t primitiveCount = 0;  // the MAT file's material count
  int32_t groupCount = 0;      // written and read only in grouped mode
};

// Where a texture lies in the frame buffer: texture page id and CLUT id, held as one
// little-endian word, the page id being the low half; and where the image starts within its
// page, in texels. MAT files give texture coordinates from the image's corner, so every
// coordinate a packet carries is moved by this offset.
struct TextureEntry {
  uint16_t texturePage = 0xFFFF;
  uint16_t clut = 0xFFFF;
  uint8_t uOffset = 0;  // texel column of the image's left edge within its page
  uint8_t vOffset = 0;  // line of the image's top edge within its page

  // Both halves 0xFFFF: the line named no texture. A computed page id never has bits 9-15
  // set, so a real entry is never taken for this value.
  static constexpr TextureEntry NoEntry() { return {0xFFFF, 0xFFFF}; }
  bool IsNoEntry() const { return texturePage == 0xFFFF || clut == 0xFFFF; }
  uint32_t Word() const { return texturePage | (static_cast<uint32_t>(clut) << 16); }
};

// One PLY polygon line: kind, four vertex indices, four normal indices. A sprite keeps its
// width and height in place of vertex indices 1 and 2.
struct PolygonRecord {
  int32_t flag = 0;  // 0 triangle, 1 quadrilateral, 2 line, 3 sprite: PolygonKindOfFlag
  std::array<int32_t, 4> vertexIndex{};
  std::array<int32_t, 4> normalIndex{};
};
inline constexpr size_t kPolygonRecordBytes = 36;

// One MAT line. Value positions that the line does not fill keep the fill 0x80808080, so an
// absent colour component or texture coordinate counts as 128.
inline constexpr int32_t kMaterialFill = static_cast<int32_t>(0x80808080u);
inline constexpr size_t kMaterialValueCount = 21;
struct MaterialRecord {
  int32_t polygonNumber = kMaterialFill;
  int32_t flags = kMaterialFill;
  uint8_t shading = 0x80;      // 0 flat (F), 1 Gouraud (G)
  char materialType = '\x80';  // 'C', 'G', 'D', 'H' or 'T'
  std::array<int32_t, kMaterialValueCount> values = FilledValues();

  static constexpr std::array<int32_t, kMaterialValueCount> FilledValues() {
    std::array<int32_t, kMaterialValueCount> filled{};
    filled.fill(kMaterialFill);
    return filled;
  }
};

// A vertex or a normal as stored: three signed 16-bit values and a zero pad, 8 bytes.
struct VectorEntry {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
};
using VertexEntry = VectorEntry;
using NormalEntry = VectorEntry;

}  // namespace tamrosk2

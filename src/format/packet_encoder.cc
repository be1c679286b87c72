// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/packet_encoder.h"

#include "format/little_endian.h"

namespace tamrosk2 {
namespace {

// 1 for 1 x 1, 2 for 8 x 8, 3 for 16 x 16, 0 (free size) for anything else.
uint32_t SpriteSizeCode(const PolygonRecord& record) {
  int32_t width = record.vertexIndex[1];
  int32_t height = record.vertexIndex[2];
  if (width != height) return 0;
  if (width == 1) return 1;
  if (width == 8) return 2;
  if (width == 16) return 3;
  return 0;
}

uint32_t Low8(int32_t value) { return static_cast<uint32_t>(value) & 0xFF; }
uint32_t Low16(int32_t value) { return static_cast<uint32_t>(value) & 0xFFFF; }

uint32_t Halves(uint32_t low, uint32_t high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }

// `colours` is where colour 0 starts among the material values (ColourValuePosition), which
// looks at every word of the layout and so is asked once a packet.
uint32_t BodyWordValue(const PacketLayout& layout, size_t colours, const BodyWord& word,
                       const PolygonRecord& polygon, const MaterialRecord& material,
                       TextureEntry texture) {
  const auto& values = material.values;
  auto colour = [&](size_t k) {
    size_t red = colours + 3 * k;
    return Low8(values[red]) | (Low8(values[red + 1]) << 8) | (Low8(values[red + 2]) << 16);
  };
  // Coordinates count from the image's corner; the packet wants them within the page.
  // Unsigned sums, so that no value of the MAT line overflows; the low 8 bits are kept.
  auto uv = [&](size_t k) {
    size_t u = UvValuePosition(k);
    uint32_t pageU = (static_cast<uint32_t>(values[u]) + texture.uOffset) & 0xFF;
    uint32_t pageV = (static_cast<uint32_t>(values[u + 1]) + texture.vOffset) & 0xFF;
    return pageU | (pageV << 8);
  };
  switch (word.kind) {
    case WordKind::kColourAndMode:
      return colour(word.a) | (static_cast<uint32_t>(layout.mode) << 24);
    case WordKind::kColour:
      return colour(word.a);
    case WordKind::kUvClut:
      return Halves(uv(word.a), texture.clut);
    case WordKind::kUvTexturePage:
      return Halves(uv(word.a), texture.texturePage);
    case WordKind::kUvZero:
      return uv(word.a);
    case WordKind::kNormalVertex:
      return Halves(Low16(polygon.normalIndex[word.a]), Low16(polygon.vertexIndex[word.a]));
    case WordKind::kVertexPair:
      return Halves(Low16(polygon.vertexIndex[word.a]), Low16(polygon.vertexIndex[word.b]));
    case WordKind::kVertexZero:
      return Low16(polygon.vertexIndex[word.a]);
    case WordKind::kVertexTexturePage:
      return Halves(Low16(polygon.vertexIndex[word.a]), texture.texturePage);
    case WordKind::kSpriteSize:
      return Halves(Low16(polygon.vertexIndex[1]), Low16(polygon.vertexIndex[2]));
    case WordKind::kNone:
      break;
  }
  return 0;
}

}  // namespace

uint8_t PacketModeCode(PolygonKind kind, const PolygonRecord& record,
                       const MaterialRecord& material) {
  uint32_t flags = static_cast<uint32_t>(material.flags);
  uint32_t unsupported = (flags >> 2) & 1;
  char letter = material.materialType;
  switch (kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral: {
      uint32_t textured = letter == 'D' || letter == 'H' || letter == 'T';
      uint32_t quadrilateral = kind == PolygonKind::kQuadrilateral;
      return static_cast<uint8_t>(32 + 16 * (material.shading & 1u) + 8 * quadrilateral +
                                  4 * textured + 2 * unsupported + (flags & 1));
    }
    case PolygonKind::kLine:
      return static_cast<uint8_t>(64 + 16 * (letter != 'C' ? 1u : 0u) + 2 * unsupported);
    default:
      return static_cast<uint8_t>(100 + 8 * SpriteSizeCode(record) + 2 * unsupported);
  }
}

const PacketLayout* PacketLayoutFor(const PolygonRecord& polygon, const MaterialRecord& material) {
  PolygonKind kind = PolygonKindOfFlag(polygon.flag);
  if (kind == PolygonKind::kUnknown) return nullptr;
  return FindPacketLayout(PacketModeCode(kind, polygon, material), material.materialType == 'G');
}

size_t EncodePacket(const PacketLayout& layout, const PolygonRecord& polygon,
                    const MaterialRecord& material, TextureEntry texture, uint8_t* bytes) {
  bytes[0] = layout.olen;
  bytes[1] = layout.ilen;
  bytes[2] = FlagByte(layout.flagRule, material.flags);
  bytes[3] = layout.mode;
  size_t colours = ColourValuePosition(layout, 0);
  for (size_t i = 0; i < layout.ilen; ++i) {
    PutU32(bytes + kPacketHeaderBytes + 4 * i,
           BodyWordValue(layout, colours, layout.words[i], polygon, material, texture));
  }
  return PacketBytes(layout);
}

}  // namespace tamrosk2

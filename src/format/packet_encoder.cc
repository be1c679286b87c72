// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/packet_encoder.h"

#include "format/little_endian.h"
#include "format/tim_format.h"

namespace tamrosk2 {
namespace {

// A sprite's width and height as the side of a fixed size (1, 8 or 16), or 0 (free size).
int SpriteSide(const PolygonRecord& record) {
  int32_t width = record.vertexIndex[1];
  int32_t height = record.vertexIndex[2];
  if (width != height) return 0;
  return width == 1 || width == 8 || width == 16 ? width : 0;
}

// What a MAT line asks of a polygon of a known `kind`, as far as the mode code states it. Bit 2
// of the flags asks for semi-transparency, which no layout of the linker has.
ModeTraits RequestedTraits(PolygonKind kind, const PolygonRecord& polygon,
                           const MaterialRecord& material) {
  uint32_t flags = static_cast<uint32_t>(material.flags);
  char letter = material.materialType;
  ModeTraits traits;
  traits.kind = kind;
  traits.semiTransparent = ((flags >> 2) & 1) != 0;
  switch (kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral:
      traits.gouraud = (material.shading & 1) != 0;
      traits.textured = letter == 'D' || letter == 'H' || letter == 'T';
      traits.lit = (flags & 1) == 0;
      break;
    case PolygonKind::kLine:
      traits.gouraud = letter != 'C';
      break;
    case PolygonKind::kSprite:
      traits.textured = true;
      traits.spriteSide = SpriteSide(polygon);
      break;
    case PolygonKind::kUnknown:
      break;
  }
  return traits;
}

// The layout for a polygon of the known `kind` and its MAT line, or nullptr.
const PacketLayout* LayoutForKind(PolygonKind kind, const PolygonRecord& polygon,
                                  const MaterialRecord& material) {
  return FindPacketLayout(ModeCodeOf(RequestedTraits(kind, polygon, material)),
                          material.materialType == 'G');
}

bool OutOfRange(int32_t index, int64_t count) { return index < 0 || index >= count; }

uint32_t Low8(int32_t value) { return static_cast<uint32_t>(value) & 0xFF; }
uint32_t Low16(int32_t value) { return static_cast<uint32_t>(value) & 0xFFFF; }

uint32_t Halves(uint32_t low, uint32_t high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }

// `colours` is where colour 0 starts among the material values (ColourValuePosition), taken
// once a packet: asked for each word instead, bench/run --compare at scale 1 counts 500.6
// instead of 499.6 million instructions ungrouped.
uint32_t BodyWordValue(const PacketLayout& layout, size_t colours, const BodyWord& word,
                       const PolygonRecord& polygon, const MaterialRecord& material,
                       TextureEntry texture) {
  const auto& values = material.values;
  auto colour = [&](size_t k) {
    size_t red = colours + 3 * k;
    return Low8(values[red]) | (Low8(values[red + 1]) << 8) | (Low8(values[red + 2]) << 16);
  };
  // Coordinates count from the image's corner; the packet wants them within the page.
  auto uv = [&](size_t k) {
    size_t u = UvValuePosition(k);
    uint32_t pageU = CoordinateInPage(values[u], texture.uOffset);
    uint32_t pageV = CoordinateInPage(values[u + 1], texture.vOffset);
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

IndexCheck CheckPolygonIndices(const PolygonRecord& polygon, int64_t vertexCount,
                               int64_t normalCount) {
  int32_t vertexPositions = PolygonKindOfFlag(polygon.flag) == PolygonKind::kSprite ? 1 : 4;
  for (int32_t j = 0; j < vertexPositions; ++j) {
    if (OutOfRange(polygon.vertexIndex[j], vertexCount)) return {PacketRefusal::kVertexIndex, j};
  }
  if (normalCount == 0) return {};
  for (int32_t k = 0; k < 4; ++k) {
    if (OutOfRange(polygon.normalIndex[k], normalCount)) return {PacketRefusal::kNormalIndex, k};
  }
  return {};
}

PacketRefusal MakePacket(const PolygonRecord& polygon, const MaterialRecord& material,
                         std::span<const TextureEntry> textures, uint8_t* bytes, size_t& length) {
  PolygonKind kind = PolygonKindOfFlag(polygon.flag);
  if (kind == PolygonKind::kUnknown) return PacketRefusal::kPolygonKind;
  const PacketLayout* layout = LayoutForKind(kind, polygon, material);
  if (layout == nullptr) return PacketRefusal::kUnsupported;
  TextureEntry texture = TextureEntry::NoEntry();
  if (UsesTexture(*layout)) {
    int32_t number = material.values[0];
    if (number < 0 || static_cast<size_t>(number) >= textures.size()) {
      return PacketRefusal::kTextureNumber;
    }
    texture = textures[static_cast<size_t>(number)];
  }
  length = EncodePacket(*layout, polygon, material, texture, bytes);
  return PacketRefusal::kNone;
}

const PacketLayout* PacketLayoutFor(const PolygonRecord& polygon, const MaterialRecord& material) {
  PolygonKind kind = PolygonKindOfFlag(polygon.flag);
  return kind == PolygonKind::kUnknown ? nullptr : LayoutForKind(kind, polygon, material);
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

MaterialChoice ChooseMaterial(const PacketLayout& layout, uint8_t flagByte) {
  const ModeTraits& traits = layout.traits;
  bool polygon =
      traits.kind == PolygonKind::kTriangle || traits.kind == PolygonKind::kQuadrilateral;
  MaterialChoice choice;
  choice.shading = polygon && traits.gouraud ? 'G' : 'F';
  // Textured polygons take any of D, H and T, and a sprite's letter plays no part; G picks the
  // colour per vertex of lit polygons and the second colour of a line.
  if (traits.textured) {
    choice.material = 'T';
  } else if (layout.row == ColourRow::kPerVertex ||
             (traits.kind == PolygonKind::kLine && traits.gouraud)) {
    choice.material = 'G';
  }
  choice.flags = FlagsForFlagByte(layout.flagRule, flagByte);
  // A polygon's bit 0 is the mode code's "no light source" as well as the flag byte's.
  if (polygon) choice.flags = (choice.flags & 2) | (traits.lit ? 0 : 1);
  return choice;
}

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd/packet_decoder.h"

#include "format/little_endian.h"

namespace tamrosk2::tmdtool {

ModeTraits DescribeMode(uint8_t mode) {
  ModeTraits traits;
  // The shared table says which codes exist; the bits say what an existing one means.
  if (FindPacketLayoutForHeader(0, mode) == nullptr) return traits;
  traits.semiTransparent = (mode & 2) != 0;
  // The top three bits choose the primitive, and the lower bits change meaning with it: bits 3 and
  // 4 are the corner count and shading of a polygon but together the size of a sprite. If the
  // table holds it, 0x34 is group 1 with bits 4 and 2 set and bit 0 clear: a lit, textured Gouraud
  // triangle.
  switch (mode >> 5) {
    case 1:
      traits.kind = (mode & 8) ? PolygonKind::kQuadrilateral : PolygonKind::kTriangle;
      traits.vertices = (mode & 8) ? 4 : 3;
      traits.gouraud = (mode & 16) != 0;
      traits.textured = (mode & 4) != 0;
      // This bit is inverted: set means unlit.
      traits.lit = (mode & 1) == 0;
      break;
    case 2:
      traits.kind = PolygonKind::kLine;
      traits.vertices = 2;
      traits.gouraud = (mode & 16) != 0;
      break;
    case 3: {
      static constexpr int kSides[4] = {0, 1, 8, 16};
      traits.kind = PolygonKind::kSprite;
      traits.vertices = 1;
      traits.textured = true;
      // Side 0 stands for a free size, which DecodePacket takes from the packet body. Mode 0x74
      // has 2 in bits 3-4, so its side is 8.
      traits.spriteSide = kSides[(mode >> 3) & 3];
      break;
    }
    default:
      break;
  }
  return traits;
}

const char* KindName(PolygonKind kind) {
  switch (kind) {
    case PolygonKind::kTriangle:
      return "triangle";
    case PolygonKind::kQuadrilateral:
      return "quadrilateral";
    case PolygonKind::kLine:
      return "line";
    case PolygonKind::kSprite:
      return "sprite";
    case PolygonKind::kUnknown:
      break;
  }
  return "unknown";
}

const char* ShadingName(const ModeTraits& traits) {
  if (traits.kind == PolygonKind::kSprite || traits.kind == PolygonKind::kUnknown) {
    return "none";
  }
  return traits.gouraud ? "Gouraud" : "flat";
}

TexturePage DecodeTexturePage(uint16_t id) {
  // The id 0xAA gives x = 10 x 64 = 640, y = 0, pixel mode 1 and blend mode 1.
  return TexturePage{id, (id & 15) * 64, ((id >> 4) & 1) * 256, (id >> 7) & 3, (id >> 5) & 3};
}

const char* BlendModeName(BlendMode mode) {
  switch (mode) {
    case BlendMode::kOpaque:
      break;
    case BlendMode::kAverage:
      return "half the background plus half the primitive";
    case BlendMode::kAdd:
      return "the background plus the primitive";
    case BlendMode::kSubtract:
      return "the background minus the primitive";
    case BlendMode::kAddQuarter:
      return "the background plus a quarter of the primitive";
  }
  return "opaque";
}

// The reverse of ClutId: 0x7800 gives x 0 and y 480. The y part is not masked, so it can reach
// 1023, beyond the frame buffer's 512 lines.
ClutPosition DecodeClut(uint16_t id) { return ClutPosition{id, (id & 63) * 16, id >> 6}; }

DecodedPacket DecodePacket(const PacketLayout& layout, uint8_t flag,
                           std::span<const uint8_t> body) {
  DecodedPacket out;
  // A pointer is kept, not a copy, so the layout must outlive the decoded packet.
  out.layout = &layout;
  out.traits = DescribeMode(layout.mode);
  out.flag = flag;
  // Only a polygon has two sides.
  out.doubleSided = (flag & 2) != 0 && (out.traits.kind == PolygonKind::kTriangle ||
                                        out.traits.kind == PolygonKind::kQuadrilateral);
  // This and the two lambdas below store into a numbered slot and raise the count to the highest
  // slot seen plus one, so the words may name their slots in any order. A vertex pair for slots 1
  // and 2 brings the vertex count to 3.
  auto colour = [&](uint8_t k, const uint8_t* p) {
    out.colours[k] = Rgb{p[0], p[1], p[2]};
    if (k + 1 > out.colourCount) out.colourCount = k + 1;
  };
  auto uv = [&](uint8_t k, const uint8_t* p) {
    out.uv[k] = Uv{p[0], p[1]};
    if (k + 1 > out.uvCount) out.uvCount = k + 1;
  };
  auto vertex = [&](uint8_t k, uint16_t value) {
    out.vertices[k] = value;
    if (k + 1 > out.vertexCount) out.vertexCount = k + 1;
  };
  // Stops at the shorter of layout and body, and ignores a trailing part of a word: a 10-byte body
  // yields 2 words. Slots whose words are not reached keep their initial values and are left out
  // of the counts unless a higher slot was filled.
  for (size_t i = 0; i < layout.ilen && 4 * i + 4 <= body.size(); ++i) {
    const BodyWord& word = layout.words[i];
    const uint8_t* p = body.data() + 4 * i;
    uint16_t high = GetU16(p + 2);
    switch (word.kind) {
      case WordKind::kNone:
        break;
      case WordKind::kColourAndMode:
        colour(word.a, p);
        // Recorded but not used for decoding; the traits come from the layout's mode.
        out.modeEcho = p[3];
        break;
      case WordKind::kColour:
        colour(word.a, p);
        break;
      case WordKind::kUvClut:
        uv(word.a, p);
        out.hasTexture = true;
        out.clut = high;
        break;
      case WordKind::kUvTexturePage:
        uv(word.a, p);
        out.hasTexture = true;
        out.texturePage = high;
        break;
      case WordKind::kUvZero:
        uv(word.a, p);
        break;
      case WordKind::kNormalVertex:
        // The normal is the low half and the vertex the high half, both for the same slot. One
        // such word followed by a vertex pair for slots 1 and 2 leaves one normal for three
        // vertices, so the two counts can differ.
        out.normals[word.a] = GetU16(p);
        if (word.a + 1 > out.normalCount) out.normalCount = word.a + 1;
        vertex(word.a, high);
        break;
      case WordKind::kVertexPair:
        vertex(word.a, GetU16(p));
        vertex(word.b, high);
        break;
      case WordKind::kVertexZero:
        vertex(word.a, GetU16(p));
        break;
      case WordKind::kVertexTexturePage:
        vertex(word.a, GetU16(p));
        // A page id can arrive in a vertex word as well as in a UV word, and the blend step after
        // the loop depends on this flag.
        out.hasTexture = true;
        out.texturePage = high;
        break;
      case WordKind::kSpriteSize:
        out.hasSize = true;
        out.width = GetU16(p);
        out.height = high;
        break;
    }
  }
  // A fixed-size sprite has no size word, so its side comes from the mode. A free-size sprite
  // whose body ends before the size word becomes 0 x 0, as its side is 0.
  if (out.traits.kind == PolygonKind::kSprite && !out.hasSize) {
    out.width = out.height = static_cast<uint16_t>(out.traits.spriteSide);
  }
  if (out.traits.semiTransparent) {
    // Primitives without a texture page blend half and half.
    int mode = out.hasTexture ? DecodeTexturePage(out.texturePage).blendMode : 0;
    // Adds the page's 0-3 to kAverage, so the enum must keep its four blending values consecutive
    // and in the hardware's order. An opaque packet skips this and keeps the initial value.
    out.blend = static_cast<BlendMode>(static_cast<int>(BlendMode::kAverage) + mode);
  }
  return out;
}

const PacketLayout* LayoutOf(const RawPacket& packet) {
  return FindPacketLayoutForHeader(packet.flag, packet.mode);
}

std::optional<DecodedPacket> DecodeRawPacket(const RawPacket& packet) {
  const PacketLayout* layout = LayoutOf(packet);
  // The layout gives each body word its role by position, so a packet of another length is refused
  // rather than decoded with its words misread.
  if (layout == nullptr || layout->ilen != packet.ilen) return std::nullopt;
  return DecodePacket(*layout, packet.flag, packet.body);
}

std::string DescribeModeText(uint8_t mode) {
  ModeTraits t = DescribeMode(mode);
  std::string text;
  switch (t.kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral:
      // The std::string around the first piece makes the additions join text; two plain literals
      // could not be added.
      text = std::string(t.gouraud ? "Gouraud " : "flat ") + (t.textured ? "textured " : "") +
             KindName(t.kind) + (t.lit ? ", lit" : ", unlit");
      break;
    case PolygonKind::kLine:
      text = t.gouraud ? "line, two colours" : "line, one colour";
      break;
    case PolygonKind::kSprite:
      text = t.spriteSide == 0
                 ? "sprite, free size"
                 : "sprite, " + std::to_string(t.spriteSide) + " x " + std::to_string(t.spriteSide);
      break;
    case PolygonKind::kUnknown:
      // Returns at once, so an unknown mode never gets the suffix added below.
      return "unknown mode";
  }
  if (t.semiTransparent) text += ", semi-transparent";
  return text;
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd/packet_decoder.h"

#include "common/little_endian.h"

namespace tamrosk2::tmdtool {

ModeTraits DescribeMode(uint8_t mode) {
  ModeTraits traits;
  // The shared table says which codes exist; the bits say what an existing one means.
  if (FindPacketLayout(mode, false) == nullptr) return traits;
  switch (mode >> 5) {
    case 1:
      traits.kind = (mode & 8) ? PrimitiveKind::kQuadrilateral : PrimitiveKind::kTriangle;
      traits.vertices = (mode & 8) ? 4 : 3;
      traits.gouraud = (mode & 16) != 0;
      traits.textured = (mode & 4) != 0;
      traits.lit = (mode & 1) == 0;
      break;
    case 2:
      traits.kind = PrimitiveKind::kLine;
      traits.vertices = 2;
      traits.gouraud = (mode & 16) != 0;
      break;
    case 3: {
      static constexpr int kSides[4] = {0, 1, 8, 16};
      traits.kind = PrimitiveKind::kSprite;
      traits.vertices = 1;
      traits.textured = true;
      traits.spriteSide = kSides[(mode >> 3) & 3];
      break;
    }
    default:
      break;
  }
  return traits;
}

const char* KindName(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::kTriangle:
      return "triangle";
    case PrimitiveKind::kQuadrilateral:
      return "quadrilateral";
    case PrimitiveKind::kLine:
      return "line";
    case PrimitiveKind::kSprite:
      return "sprite";
    case PrimitiveKind::kUnknown:
      break;
  }
  return "unknown";
}

const char* ShadingName(const ModeTraits& traits) {
  if (traits.kind == PrimitiveKind::kSprite || traits.kind == PrimitiveKind::kUnknown) {
    return "none";
  }
  return traits.gouraud ? "Gouraud" : "flat";
}

TexturePage DecodeTexturePage(uint16_t id) {
  return TexturePage{id, (id & 15) * 64, ((id >> 4) & 1) * 256, (id >> 7) & 3};
}

ClutPosition DecodeClut(uint16_t id) { return ClutPosition{id, (id & 63) * 16, id >> 6}; }

DecodedPacket DecodePacket(const PacketLayout& layout, std::span<const uint8_t> body) {
  DecodedPacket out;
  out.layout = &layout;
  out.traits = DescribeMode(layout.mode);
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
  for (size_t i = 0; i < layout.ilen && 4 * i + 4 <= body.size(); ++i) {
    const BodyWord& word = layout.words[i];
    const uint8_t* p = body.data() + 4 * i;
    uint16_t high = GetU16(p + 2);
    switch (word.kind) {
      case WordKind::kNone:
        break;
      case WordKind::kColourAndMode:
        colour(word.a, p);
        out.modeEcho = p[3];
        break;
      case WordKind::kColour:
        colour(word.a, p);
        out.padNotZero |= p[3] != 0;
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
        out.padNotZero |= high != 0;
        break;
      case WordKind::kNormalVertex:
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
        out.padNotZero |= high != 0;
        break;
      case WordKind::kVertexTexturePage:
        vertex(word.a, GetU16(p));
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
  if (out.traits.kind == PrimitiveKind::kSprite && !out.hasSize) {
    out.width = out.height = static_cast<uint16_t>(out.traits.spriteSide);
  }
  return out;
}

const PacketLayout* LayoutOf(const RawPacket& packet) {
  return FindPacketLayoutForHeader(packet.flag, packet.mode);
}

bool FlagByteFits(const PacketLayout& layout, uint8_t flag) {
  // Every rule looks at bits 0 and 1 of the material flags only (bit 2 has no layout).
  for (int32_t flags = 0; flags < 4; ++flags) {
    if (FlagByte(layout.flagRule, flags) == flag) return true;
  }
  return false;
}

std::string AllowedFlagBytes(const PacketLayout& layout) {
  std::string out;
  bool allowed[256] = {};
  for (int32_t flags = 0; flags < 4; ++flags) allowed[FlagByte(layout.flagRule, flags)] = true;
  int first = -1;
  for (int b = 0; b <= 256; ++b) {
    bool on = b < 256 && allowed[b];
    if (on && first < 0) first = b;
    if (!on && first >= 0) {
      if (!out.empty()) out += " or ";
      out += std::to_string(first);
      if (b - 1 > first) out += (b - 1 == first + 1 ? " or " : " to ") + std::to_string(b - 1);
      first = -1;
    }
  }
  return out;
}

std::string DescribeModeText(uint8_t mode) {
  ModeTraits t = DescribeMode(mode);
  std::string text;
  switch (t.kind) {
    case PrimitiveKind::kTriangle:
    case PrimitiveKind::kQuadrilateral:
      text = std::string(t.gouraud ? "Gouraud " : "flat ") + (t.textured ? "textured " : "") +
             KindName(t.kind) + (t.lit ? ", lit" : ", unlit");
      break;
    case PrimitiveKind::kLine:
      text = t.gouraud ? "line, two colours" : "line, one colour";
      break;
    case PrimitiveKind::kSprite:
      text = t.spriteSide == 0
                 ? "sprite, free size"
                 : "sprite, " + std::to_string(t.spriteSide) + " x " + std::to_string(t.spriteSide);
      break;
    case PrimitiveKind::kUnknown:
      text = "unknown mode";
      break;
  }
  return text;
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/packet_text.h"

#include "format/little_endian.h"
#include "tmdtool/unlink/tim_files.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

constexpr uint8_t kSemiTransparent = 2;  // mode bit 1, which no material line sets

// The material letter that gives the packet's layout: T for textured polygons and sprites
// (whose letter plays no part), G for lit polygons with a colour per vertex and for
// two-colour lines, C for the rest.
char MaterialLetter(const PacketLayout& layout, const ModeTraits& traits) {
  if (traits.textured) return 'T';
  if (layout.row == ColourRow::kPerVertex) return 'G';
  if (traits.kind == PolygonKind::kLine) return traits.gouraud ? 'G' : 'C';
  return 'C';
}

// The material flags that give the packet's mode code and flag byte: bit 0 "unlit" for
// polygons, bit 1 the flag byte's bit 1; a two-colour line takes both bits from its flag byte.
int32_t MaterialFlags(const ModeTraits& traits, uint8_t flagByte) {
  switch (traits.kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral:
      return (traits.lit ? 0 : 1) | (flagByte & 2);
    case PolygonKind::kLine:
      return traits.gouraud ? (flagByte & 3) : 0;
    default:
      return flagByte & 2;
  }
}

uint32_t Low8(int64_t value) { return static_cast<uint32_t>(value) & 0xFF; }

std::string IndexProblem(const char* what, uint32_t index, uint32_t count, const char* list) {
  return std::string(what) + " index " + std::to_string(index) + " lies beyond the object's " +
         list + " (" + std::to_string(count) + ")";
}

// Why the halves or bytes of one body word differ, as far as the file's own values tell.
// `fileMode` is the packet's own mode code, which a first colour word repeats.
void DescribeWord(const BodyWord& word, size_t i, const uint8_t* have, const uint8_t* want,
                  uint8_t fileMode, uint32_t vertexCount, uint32_t normalCount,
                  std::vector<std::string>& out) {
  uint16_t low = GetU16(have), high = GetU16(have + 2);
  bool lowDiffers = low != GetU16(want);
  bool highDiffers = high != GetU16(want + 2);
  std::string at = "word " + std::to_string(i + 1) + ": ";
  size_t before = out.size();
  auto vertex = [&](uint16_t index, bool differs) {
    if (differs && index >= vertexCount) {
      out.push_back(at + IndexProblem("vertex", index, vertexCount, "vertices"));
    }
  };
  auto texturePage = [&] {
    if (highDiffers && (high & kUnusedPageBits) != 0) {
      out.push_back(at + "texture page id " + Hex(high, 4) +
                    " has bits 5-6 or 9-15 set, which no TIM image gives");
    }
  };
  switch (word.kind) {
    case WordKind::kColourAndMode:
      // A semi-transparent packet repeats its own mode code here: said with the mode.
      if (have[3] == fileMode && (GetU32(have) & 0xFFFFFF) == (GetU32(want) & 0xFFFFFF)) return;
      if (have[3] != want[3] && have[3] != fileMode) {
        out.push_back(at + "byte 3 is " + Hex(have[3], 2) + ", not the mode code " +
                      Hex(want[3], 2));
      }
      break;
    case WordKind::kColour:
      if (have[3] != want[3]) out.push_back(at + "byte 3 is " + Hex(have[3], 2) + ", not 0");
      break;
    case WordKind::kUvClut:
      if (highDiffers && high == 0xFFFF) {
        out.push_back(at + "CLUT id 0xffff, which the linker takes for no texture at all");
      }
      break;
    case WordKind::kUvTexturePage:
      texturePage();
      break;
    case WordKind::kVertexTexturePage:
      vertex(low, lowDiffers);
      texturePage();
      break;
    case WordKind::kUvZero:
    case WordKind::kVertexZero:
      if (word.kind == WordKind::kVertexZero) vertex(low, lowDiffers);
      if (highDiffers) out.push_back(at + "pad " + Hex(high, 4) + ", not 0");
      break;
    case WordKind::kNormalVertex:
      if (lowDiffers && normalCount != 0 && low >= normalCount) {
        out.push_back(at + IndexProblem("normal", low, normalCount, "normals"));
      }
      vertex(high, highDiffers);
      break;
    case WordKind::kVertexPair:
      vertex(low, lowDiffers);
      vertex(high, highDiffers);
      break;
    case WordKind::kSpriteSize:
    case WordKind::kNone:
      break;
  }
  if (out.size() == before) {
    out.push_back(at + Hex(GetU32(have), 8) + ", the RSD set gives " + Hex(GetU32(want), 8));
  }
}

}  // namespace

PacketLines PacketToLines(const RawPacket& packet, uint32_t vertexCount, uint32_t normalCount) {
  PacketLines lines;
  const PacketLayout* layout =
      FindPacketLayoutForHeader(packet.flag, packet.mode & ~kSemiTransparent);
  if (layout == nullptr) {
    lines.dropped = true;
    lines.dropReason = "mode " + Hex(packet.mode, 2) + " is no packet the linker makes";
    return lines;
  }
  if (vertexCount == 0) {
    lines.dropped = true;
    lines.dropReason = "the object has no vertices, and the linker takes no polygon without one";
    return lines;
  }
  lines.layout = layout;
  DecodedPacket decoded = DecodePacket(*layout, packet.flag, packet.body);
  const ModeTraits& traits = decoded.traits;

  PolygonRecord& polygon = lines.polygon;
  // The polygon kinds are the PLY file's flags 0 to 3.
  polygon.flag = static_cast<int32_t>(traits.kind);
  for (int k = 0; k < decoded.vertexCount; ++k) {
    polygon.vertexIndex[k] = decoded.vertices[k] < vertexCount ? decoded.vertices[k] : 0;
  }
  for (int k = 0; k < decoded.normalCount; ++k) {
    bool fits = normalCount == 0 || decoded.normals[k] < normalCount;
    polygon.normalIndex[k] = fits ? decoded.normals[k] : 0;
  }
  if (traits.kind == PolygonKind::kSprite) {
    // A sprite keeps its width and height where vertex indices 1 and 2 would be.
    polygon.vertexIndex[1] = decoded.width;
    polygon.vertexIndex[2] = decoded.height;
  }

  MatLine& material = lines.material;
  material.flags = MaterialFlags(traits, packet.flag);
  material.shading = traits.kind != PolygonKind::kLine && traits.gouraud ? 'G' : 'F';
  material.material = MaterialLetter(*layout, traits);
  for (int k = 0; k < decoded.colourCount; ++k) {
    const Rgb& c = decoded.colours[k];
    lines.colourValues.insert(lines.colourValues.end(), {c.r, c.g, c.b});
  }
  lines.textured = UsesTexture(*layout);
  if (lines.textured) {
    lines.texturePage = decoded.texturePage;
    lines.clut = decoded.clut;
    lines.uvCount = decoded.uvCount;
    lines.uv = decoded.uv;
  } else {
    material.values = lines.colourValues;
  }
  return lines;
}

void SetTexture(PacketLines& lines, int32_t texture, const TextureUse& use) {
  if (!lines.textured) return;
  std::vector<int32_t>& values = lines.material.values;
  values = {texture};
  // The linker adds the image's offset within its page, modulo 256.
  for (int k = 0; k < lines.uvCount; ++k) {
    values.push_back(static_cast<int32_t>(Low8(int64_t{lines.uv[k].u} - use.uOffset)));
    values.push_back(static_cast<int32_t>(Low8(int64_t{lines.uv[k].v} - use.vOffset)));
  }
  if (lines.polygon.flag == 3) return;
  // Colours stand behind four coordinate pairs, which a triangle fills with a placeholder.
  values.resize(1 + 2 * 4, 0);
  values.insert(values.end(), lines.colourValues.begin(), lines.colourValues.end());
}

MaterialRecord ToMaterialRecord(const MatLine& line) {
  MaterialRecord record;
  record.polygonNumber = line.polygon;
  record.flags = line.flags;
  record.shading = static_cast<uint8_t>(line.shading & 1);
  record.materialType = line.material;
  for (size_t i = 0; i < line.values.size() && i < record.values.size(); ++i) {
    record.values[i] = line.values[i];
  }
  return record;
}

std::vector<std::string> DescribePacketDifferences(const RawPacket& packet,
                                                   std::span<const uint8_t> rebuilt,
                                                   uint32_t vertexCount, uint32_t normalCount) {
  std::vector<std::string> out;
  if (rebuilt.size() < kPacketHeaderBytes) return out;
  uint8_t mode = rebuilt[3];
  if (packet.mode != mode) {
    if ((packet.mode & ~kSemiTransparent) == mode) {
      out.push_back("mode " + Hex(packet.mode, 2) +
                    " is semi-transparent (mode bit 1), which the linker never makes");
    } else {
      DecodedPacket decoded =
          DecodePacket(*FindPacketLayout(mode, false), rebuilt[2], rebuilt.subspan(4));
      std::string why = decoded.traits.kind == PolygonKind::kSprite
                            ? ": a free-size sprite of " + std::to_string(decoded.width) + " x " +
                                  std::to_string(decoded.height) + ", which the linker makes " +
                                  "with its own mode code"
                            : "";
      out.push_back("mode " + Hex(packet.mode, 2) + ", the RSD set gives " + Hex(mode, 2) + why);
      return out;
    }
  }
  const PacketLayout* layout = FindPacketLayoutForHeader(rebuilt[2], mode);
  if (packet.olen != rebuilt[0]) {
    out.push_back("olen " + std::to_string(packet.olen) + ", the linker writes " +
                  std::to_string(rebuilt[0]));
  }
  if (packet.ilen != rebuilt[1]) {
    out.push_back("ilen " + std::to_string(packet.ilen) + ", the layout has " +
                  std::to_string(rebuilt[1]) + " words");
    return out;
  }
  if (packet.flag != rebuilt[2]) {
    out.push_back("flag byte " + std::to_string(packet.flag) + ", which the linker never makes" +
                  " for this packet (the nearest is " + std::to_string(rebuilt[2]) + ")");
  }
  if (layout == nullptr) return out;
  for (size_t i = 0; i < layout->ilen && 4 * i + 4 <= packet.body.size(); ++i) {
    const uint8_t* have = packet.body.data() + 4 * i;
    const uint8_t* want = rebuilt.data() + kPacketHeaderBytes + 4 * i;
    if (GetU32(have) == GetU32(want)) continue;
    DescribeWord(layout->words[i], i, have, want, packet.mode, vertexCount, normalCount, out);
  }
  return out;
}

}  // namespace tamrosk2::tmdtool

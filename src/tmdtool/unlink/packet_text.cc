// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/packet_text.h"

#include "format/little_endian.h"
#include "format/packet_encoder.h"
#include "format/tim_format.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Turns a TMD packet into the polygon and material lines of an RSD set, and explains how a packet
// rebuilt from such a set differs from the file's. PacketToLines() comes first; for a textured
// packet it leaves the material values empty until SetTexture() fills them, and ToMaterialRecord()
// then copies the finished line into a fixed-size record. DescribePacketDifferences() compares
// headers, then hands each differing body word to DescribeWord(), which asks ExplainWord() for
// reasons. No state is shared: results travel in PacketLines or in the list of sentences.
std::string IndexProblem(const char* what, uint32_t index, uint32_t count, const char* list) {
  return std::string(what) + " index " + std::to_string(index) + " lies beyond the object's " +
         list + " (" + std::to_string(count) + ")";
}

// One body word of the file's packet (`have`) and of the linker's (`want`), which differ.
struct WordPair {
  const uint8_t* have;
  const uint8_t* want;
  uint32_t vertexCount, normalCount;  // of the packet's object

  uint16_t Low() const { return GetU16(have); }
  uint16_t High() const { return GetU16(have + 2); }
  bool LowDiffers() const { return Low() != GetU16(want); }
  bool HighDiffers() const { return High() != GetU16(want + 2); }
};

// An index past the end is reported only where the two packets differ. With 12 vertices,
// PolygonOf() turns index 15 into 0, and this explains the resulting difference.
void VertexProblem(uint16_t index, bool differs, const WordPair& w, std::vector<std::string>& why) {
  if (differs && index >= w.vertexCount) {
    why.push_back(IndexProblem("vertex", index, w.vertexCount, "vertices"));
  }
}

// With no normals at all an index is not called out of range, matching PolygonOf(), which keeps it
// in that case.
void NormalProblem(const WordPair& w, std::vector<std::string>& why) {
  if (w.LowDiffers() && w.normalCount != 0 && w.Low() >= w.normalCount) {
    why.push_back(IndexProblem("normal", w.Low(), w.normalCount, "normals"));
  }
}

// A page id that differs without any of these bits set gets no reason here, so DescribeWord() can
// fall back on printing both values. An id of 0x0025 has bit 5 set and is reported.
void TexturePageProblem(const WordPair& w, std::vector<std::string>& why) {
  if (w.HighDiffers() && (w.High() & kUnusedPageBits) != 0) {
    why.push_back("texture page id " + Hex(w.High(), 4) +
                  " has bits 5-6 or 9-15 set, which no TIM image gives");
  }
}

// Why the halves or bytes of one body word differ, as far as the file's own values tell, into
// `why`. `fileMode` is the packet's own mode code, which a first colour word repeats. Returns
// false when the difference is told elsewhere and the word needs no sentence of its own.
bool ExplainWord(const BodyWord& word, const WordPair& w, uint8_t fileMode,
                 std::vector<std::string>& why) {
  switch (word.kind) {
    case WordKind::kColourAndMode:
      // A semi-transparent packet repeats its own mode code here: said with the mode.
      if (w.have[3] == fileMode && (GetU32(w.have) & 0xFFFFFF) == (GetU32(w.want) & 0xFFFFFF)) {
        return false;
      }
      // A byte 3 that repeats the file's own mode code is left out, because the sentence about the
      // mode already covers it.
      if (w.have[3] != w.want[3] && w.have[3] != fileMode) {
        why.push_back("byte 3 is " + Hex(w.have[3], 2) + ", not the mode code " +
                      Hex(w.want[3], 2));
      }
      break;
    case WordKind::kColour:
      if (w.have[3] != w.want[3]) why.push_back("byte 3 is " + Hex(w.have[3], 2) + ", not 0");
      break;
    case WordKind::kUvClut:
      if (w.HighDiffers() && w.High() == 0xFFFF) {
        why.push_back("CLUT id 0xffff, which the linker takes for no texture at all");
      }
      break;
    case WordKind::kVertexTexturePage:
      VertexProblem(w.Low(), w.LowDiffers(), w, why);
      // The high half is a texture page id in both kinds of word, so the next case finishes the
      // check.
      [[fallthrough]];
    case WordKind::kUvTexturePage:
      TexturePageProblem(w, why);
      break;
    case WordKind::kVertexZero:
      VertexProblem(w.Low(), w.LowDiffers(), w, why);
      [[fallthrough]];
    case WordKind::kUvZero:
      if (w.HighDiffers()) why.push_back("pad " + Hex(w.High(), 4) + ", not 0");
      break;
    case WordKind::kNormalVertex:
      NormalProblem(w, why);
      VertexProblem(w.High(), w.HighDiffers(), w, why);
      break;
    case WordKind::kVertexPair:
      VertexProblem(w.Low(), w.LowDiffers(), w, why);
      VertexProblem(w.High(), w.HighDiffers(), w, why);
      break;
    // Nothing in these words points to a cause, so the reasons stay empty and both values get
    // printed.
    case WordKind::kSpriteSize:
    case WordKind::kNone:
      break;
  }
  return true;
}

// The sentences about body word `i`: its reasons, or both values where none is known.
void DescribeWord(const BodyWord& word, size_t i, const WordPair& w, uint8_t fileMode,
                  std::vector<std::string>& out) {
  std::vector<std::string> why;
  if (!ExplainWord(word, w, fileMode, why)) return;
  if (why.empty()) {
    why.push_back(Hex(GetU32(w.have), 8) + ", the RSD set gives " + Hex(GetU32(w.want), 8));
  }
  // The text counts body words from 1 and leaves out the header, so i = 0 reads "word 1".
  std::string at = "word " + std::to_string(i + 1) + ": ";
  for (const std::string& reason : why) out.push_back(at + reason);
}

// The polygon line of a decoded packet, indices the linker would refuse made 0.
PolygonRecord PolygonOf(const DecodedPacket& decoded, uint32_t vertexCount, uint32_t normalCount) {
  PolygonRecord polygon;
  // The polygon kinds are the PLY file's flags 0 to 3.
  polygon.flag = static_cast<int32_t>(decoded.traits.kind);
  for (int k = 0; k < decoded.vertexCount; ++k) {
    // Index 0 exists whenever this runs, since PacketToLines() drops packets of objects without
    // vertices before calling.
    polygon.vertexIndex[k] = decoded.vertices[k] < vertexCount ? decoded.vertices[k] : 0;
  }
  for (int k = 0; k < decoded.normalCount; ++k) {
    bool fits = normalCount == 0 || decoded.normals[k] < normalCount;
    polygon.normalIndex[k] = fits ? decoded.normals[k] : 0;
  }
  // A sprite has one vertex, so the loop above has used only index 0 and these two places are
  // free.
  if (decoded.traits.kind == PolygonKind::kSprite) {
    // A sprite keeps its width and height where vertex indices 1 and 2 would be.
    polygon.vertexIndex[1] = decoded.width;
    polygon.vertexIndex[2] = decoded.height;
  }
  return polygon;
}

}  // namespace

// A dropped packet returns early with only its reason filled in, so check `dropped` before using
// the other fields. The layout is found by mode code and flag byte alone; ilen is not compared
// here, and the body should have the layout's length.
PacketLines PacketToLines(const RawPacket& packet, uint32_t vertexCount, uint32_t normalCount) {
  PacketLines lines;
  const PacketLayout* layout = LayoutOf(packet);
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
  // A semi-transparent packet comes back as its opaque twin, which the linker can make.
  layout = &OpaqueTwin(*layout);
  // Decoding, the material choice and the texture test below all go by this layout, so the lines
  // agree with each other.
  lines.layout = layout;
  DecodedPacket decoded = DecodePacket(*layout, packet.flag, packet.body);
  lines.polygon = PolygonOf(decoded, vertexCount, normalCount);

  MatLine& material = lines.material;
  MaterialChoice choice = ChooseMaterial(*layout, packet.flag);
  material.flags = choice.flags;
  material.shading = choice.shading;
  material.material = choice.material;
  // Each colour becomes three values in the order red, green, blue; three colours give nine.
  for (int k = 0; k < decoded.colourCount; ++k) {
    const Rgb& c = decoded.colours[k];
    lines.colourValues.insert(lines.colourValues.end(), {c.r, c.g, c.b});
  }
  // Colours of a textured packet wait in colourValues, because the texture index and coordinates
  // must come before them and the index is not known yet.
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

// Builds the values anew from the stored coordinates and colours, so a second call replaces the
// first texture instead of adding to it. Untextured lines are left as they are.
void SetTexture(PacketLines& lines, int32_t texture, const TextureUse& use) {
  if (!lines.textured) return;
  std::vector<int32_t>& values = lines.material.values;
  values = {texture};
  for (int k = 0; k < lines.uvCount; ++k) {
    values.push_back(CoordinateInImage(lines.uv[k].u, use.uOffset));
    values.push_back(CoordinateInImage(lines.uv[k].v, use.vOffset));
  }
  // Flag 3 takes the texture index and its coordinates only, without padding or colours.
  if (lines.polygon.flag == 3) return;
  // Colours stand behind four coordinate pairs, which a triangle fills with a placeholder.
  values.resize(1 + 2 * 4, 0);
  // A triangle has 1 + 6 = 7 values, padded to 9, so its colours start at index 9 just as a
  // quadrilateral's do.
  values.insert(values.end(), lines.colourValues.begin(), lines.colourValues.end());
}

MaterialRecord ToMaterialRecord(const MatLine& line) {
  MaterialRecord record;
  record.polygonNumber = line.polygon;
  record.flags = line.flags;
  record.shading = static_cast<uint8_t>(line.shading & 1);
  record.materialType = line.material;
  // Values beyond the record's capacity are dropped, and places without a value keep the record's
  // default.
  for (size_t i = 0; i < line.values.size() && i < record.values.size(); ++i) {
    record.values[i] = line.values[i];
  }
  return record;
}

// An empty result means that no difference was found, or that `rebuilt` is shorter than a packet
// header.
std::vector<std::string> DescribePacketDifferences(const RawPacket& packet,
                                                   std::span<const uint8_t> rebuilt,
                                                   uint32_t vertexCount, uint32_t normalCount) {
  std::vector<std::string> out;
  if (rebuilt.size() < kPacketHeaderBytes) return out;
  uint8_t mode = rebuilt[3];
  if (packet.mode != mode) {
    const PacketLayout* own = LayoutOf(packet);
    // This is the twin PacketToLines() chose, so the mode difference is expected and the
    // comparison goes on to the rest of the packet.
    if (own != nullptr && own->traits.semiTransparent && OpaqueTwin(*own).mode == mode) {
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
      // With another mode the words may mean other things, so comparing them one by one would say
      // nothing useful.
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
    // Bodies of different lengths are not compared word by word.
    return out;
  }
  if (packet.flag != rebuilt[2]) {
    out.push_back("flag byte " + std::to_string(packet.flag) + ", which the linker never makes" +
                  " for this packet (the nearest is " + std::to_string(rebuilt[2]) + ")");
  }
  if (layout == nullptr) return out;
  // The second test keeps reads inside the file's body; `rebuilt` must hold all the words its
  // layout names.
  for (size_t i = 0; i < layout->ilen && 4 * i + 4 <= packet.body.size(); ++i) {
    const uint8_t* have = packet.body.data() + 4 * i;
    const uint8_t* want = rebuilt.data() + kPacketHeaderBytes + 4 * i;
    if (GetU32(have) == GetU32(want)) continue;
    DescribeWord(layout->words[i], i, {have, want, vertexCount, normalCount}, packet.mode, out);
  }
  return out;
}

}  // namespace tamrosk2::tmdtool

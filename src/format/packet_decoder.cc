// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/packet_decoder.h"

#include "format/little_endian.h"

namespace tamrosk2 {
namespace {

// Each item k of a word fills slot k of its array; the count covers the highest slot filled.
void Count(int& count, uint8_t k) {
  // The count only ever rises, so a word that names a lower slot after a higher one leaves it
  // alone: slots 1 and 2 of a vertex pair give 3, and a later slot 0 still gives 3.
  if (k + 1 > count) count = k + 1;
}

void PutColour(DecodedPacket& out, uint8_t k, const uint8_t* p) {
  out.colours[k] = Rgb{p[0], p[1], p[2]};
  Count(out.colourCount, k);
}

void PutUv(DecodedPacket& out, uint8_t k, const uint8_t* p) {
  out.uv[k] = Uv{p[0], p[1]};
  Count(out.uvCount, k);
}

void PutVertex(DecodedPacket& out, uint8_t k, uint16_t index) {
  out.vertices[k] = index;
  Count(out.vertexCount, k);
}

// The fields of one body word, whose four bytes are at `p`.
void DecodeWord(const BodyWord& word, const uint8_t* p, DecodedPacket& out) {
  // Bytes 05 00 07 00 give low 5 and high 7, so a vertex pair for slots 1 and 2 stores 5 and 7
  // there.
  uint16_t low = GetU16(p), high = GetU16(p + 2);
  switch (word.kind) {
    case WordKind::kNone:
      break;
    case WordKind::kColourAndMode:
      PutColour(out, word.a, p);
      out.modeEcho = p[3];
      break;
    case WordKind::kColour:
      PutColour(out, word.a, p);
      break;
    case WordKind::kUvClut:
      PutUv(out, word.a, p);
      // DecodePacket relies on this mark to know that texturePage was read and is not just its
      // initial zero.
      out.hasTexture = true;
      out.clut = high;
      break;
    case WordKind::kUvTexturePage:
      PutUv(out, word.a, p);
      out.hasTexture = true;
      out.texturePage = high;
      break;
    case WordKind::kUvZero:
      PutUv(out, word.a, p);
      break;
    case WordKind::kNormalVertex:
      out.normals[word.a] = low;
      Count(out.normalCount, word.a);
      PutVertex(out, word.a, high);
      break;
    case WordKind::kVertexPair:
      PutVertex(out, word.a, low);
      PutVertex(out, word.b, high);
      break;
    case WordKind::kVertexZero:
      PutVertex(out, word.a, low);
      break;
    case WordKind::kVertexTexturePage:
      PutVertex(out, word.a, low);
      out.hasTexture = true;
      out.texturePage = high;
      break;
    case WordKind::kSpriteSize:
      out.hasSize = true;
      out.width = low;
      out.height = high;
      break;
  }
}

}  // namespace

ModeTraits DescribeMode(uint8_t mode) {
  // Flag byte 0 has bit 2 clear, which selects the C row; codes of semi-transparent rows are found
  // as well.
  const PacketLayout* layout = FindPacketLayoutForHeader(0, mode);
  return layout != nullptr ? layout->traits : ModeTraits{};
}

DecodedPacket DecodePacket(const PacketLayout& layout, uint8_t flag,
                           std::span<const uint8_t> body) {
  DecodedPacket out;
  // The packet keeps a pointer, so the layout must outlive it.
  out.layout = &layout;
  out.traits = layout.traits;
  out.flag = flag;
  // Lines and sprites can carry bit 1 too, so the row's trait has to agree.
  out.doubleSided = (flag & 2) != 0 && layout.traits.mayBeDoubleSided;
  // Only whole words are decoded: a 10-byte body for three words stops after two.
  for (size_t i = 0; i < layout.ilen && 4 * i + 4 <= body.size(); ++i) {
    DecodeWord(layout.words[i], body.data() + 4 * i, out);
  }
  // A fixed-size sprite has no size word, so its mode code supplies the side; hasSize stays false.
  if (out.traits.kind == PolygonKind::kSprite && !out.hasSize) {
    out.width = out.height = static_cast<uint16_t>(out.traits.spriteSide);
  }
  // This must follow the loop, which fills in texturePage.
  if (out.traits.semiTransparent) {
    // Primitives without a texture page blend half and half.
    int mode = out.hasTexture ? DecodeTexturePage(out.texturePage).blendMode : 0;
    // The page's blend number is an offset from kAverage, so the enumerators from there on must
    // keep the page's order.
    out.blend = static_cast<BlendMode>(static_cast<int>(BlendMode::kAverage) + mode);
  }
  return out;
}

}  // namespace tamrosk2

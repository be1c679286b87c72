// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts of the TMD primitive packets, as one table of data: for every mode code the
// format defines, the header constants, the rule that makes the flag byte, what the primitive
// is (its traits) and what each body word holds. The packet encoder writes packets by the rows
// the linker writes, and the packet decoder reads every row; both take what a mode code means
// from the trait columns, and only ModeCodeOf spells the bits.
//
// A packet is a 4-byte header (olen, ilen, flag, mode) followed by ilen little-endian 32-bit
// body words; the longest, mode 61, is 44 bytes.
//
// The flag byte: bit 0 no light source, bit 1 double-sided, bit 2 a colour per vertex (lit
// untextured polygons only, where it picks the row).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/tmd_format.h"

namespace tamrosk2 {

inline constexpr size_t kPacketHeaderBytes = 4;
inline constexpr size_t kMaxBodyWords = 10;
inline constexpr size_t kMaxPacketBytes = kPacketHeaderBytes + 4 * kMaxBodyWords;  // 44

// What the primitive of a row is.
struct ModeTraits {
  PolygonKind kind = PolygonKind::kUnknown;
  bool gouraud = false;           // shading: Gouraud polygons, lines blended between two colours
  bool textured = false;          // a texture page and a CLUT: textured polygons and sprites
  bool lit = false;               // normals for the light source: lit polygons only
  bool gradation = false;         // a colour of its own at each vertex
  bool semiTransparent = false;   // blended with what lies behind it
  bool mayBeDoubleSided = false;  // bit 1 of the flag byte draws both sides: polygons only
  int vertices = 0;               // 3, 4, 2 or 1
  int spriteSide = 0;  // 1, 8 or 16 for the fixed sizes, 0 for the free size and non-sprites
};

// The mode code that states `traits`: bits 7-5 the kind (001 polygon, 010 line, 011 sprite);
// for polygons bit 4 Gouraud, bit 3 a quadrilateral, bit 2 a texture, bit 0 no light source
// (colours in place of normals); for lines bit 4 two colours; for sprites bits 4-3 the size (0
// free, 1 for 1 x 1, 2 for 8 x 8, 3 for 16 x 16) and bit 2 always set. Bit 1 draws the
// primitive semi-transparent and changes nothing in the layout: each of the linker's 26 rows
// has a semi-transparent twin, which the linker never writes. Never fails: 0 for kUnknown.
constexpr uint8_t ModeCodeOf(const ModeTraits& traits) {
  uint32_t common = (traits.semiTransparent ? 2u : 0u) | (traits.textured ? 4u : 0u);
  uint32_t gouraud = traits.gouraud ? 16u : 0u;
  switch (traits.kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral: {
      uint32_t quadrilateral = traits.kind == PolygonKind::kQuadrilateral ? 8u : 0u;
      return static_cast<uint8_t>(0x20 | gouraud | quadrilateral | common | (traits.lit ? 0 : 1));
    }
    case PolygonKind::kLine:
      return static_cast<uint8_t>(0x40 | gouraud | common);
    case PolygonKind::kSprite: {
      int side = traits.spriteSide;
      uint32_t size = side == 1 ? 1 : side == 8 ? 2 : side == 16 ? 3 : 0;
      return static_cast<uint8_t>(0x60 | (size << 3) | common);
    }
    case PolygonKind::kUnknown:
      break;
  }
  return 0;
}

// How the header's flag byte is made from the material line's flags.
enum class FlagRule : uint8_t {
  kLowBits,          // flags & 3
  kLowBitsPlusFour,  // (flags & 3) + 4: lit untextured polygons with a colour per vertex
  kOne,              // always 1: one-colour lines
  kSprite,           // (flags & 2) + 1
};

// Four mode codes (32, 40, 48, 56: lit untextured polygons) have two layouts, one colour for
// material C and one colour per vertex for material G; every other mode code has one.
enum class ColourRow : uint8_t {
  kOnly,       // the one layout of its mode code
  kSingle,     // material C: one colour
  kPerVertex,  // material G: one colour per vertex, flag byte + 4
};

// What one body word holds; the first item named takes the word's lowest bytes. Colour k is
// red, green, blue in bytes 0-2; a coordinate pair k is U in byte 0 and V in byte 1; indices,
// ids, width and height are 16-bit.
enum class WordKind : uint8_t {
  kNone,               // no word: the rest of a row's word list
  kColourAndMode,      // c0+m: colour `a`, the mode code in byte 3
  kColour,             // ck: colour `a`, 0 in byte 3
  kUvClut,             // UVk clut: coordinate pair `a`, the CLUT id
  kUvTexturePage,      // UVk tpage: coordinate pair `a`, the texture page id
  kUvZero,             // UVk 0: coordinate pair `a`, 16-bit 0
  kNormalVertex,       // nrmk vtxk: normal index `a`, vertex index `a`
  kVertexPair,         // vtxa vtxb: vertex index `a`, vertex index `b`
  kVertexZero,         // vtxk 0: vertex index `a`, 16-bit 0
  kVertexTexturePage,  // sprites: vertex index `a` (the position), the texture page id
  kSpriteSize,         // sprites: width, height
};

struct BodyWord {
  WordKind kind = WordKind::kNone;
  uint8_t a = 0;
  uint8_t b = 0;
};

struct PacketLayout {
  uint8_t mode;
  ColourRow row;
  uint8_t olen;
  uint8_t ilen;  // number of body words
  FlagRule flagRule;
  ModeTraits traits;
  std::array<BodyWord, kMaxBodyWords> words;  // the first ilen are the body, in order
  bool linker = false;  // one of the 26 rows the linker writes (bit 1 of the mode code clear)
};

// All 52 layouts: the linker's 26 in mode code order (the C row before the G row), then their
// semi-transparent twins in the same order. Never fails.
std::span<const PacketLayout> AllPacketLayouts();

// The 26 layouts the linker writes, the first rows of AllPacketLayouts(). Never fails.
std::span<const PacketLayout> LinkerPacketLayouts();

// The layout of `mode` among the rows the linker writes; `perVertexColours` picks the G row
// of modes 32, 40, 48 and 56 and is ignored for every other mode code. Returns nullptr for a
// mode code the linker has no layout for (every code with bit 1 set among them).
const PacketLayout* FindPacketLayout(uint8_t mode, bool perVertexColours);

// The layout of a packet read back from its header, among all rows: bit 2 of the flag byte
// picks the G row of the lit untextured polygons (modes 32, 40, 48, 56 and their
// semi-transparent twins 34, 42, 50, 58) and means nothing to the other codes. Returns nullptr
// for a mode code the format does not define.
const PacketLayout* FindPacketLayoutForHeader(uint8_t flagByte, uint8_t mode);

// The linker's row that `layout` is the semi-transparent twin of, or `layout` itself when it
// is one of the linker's rows. Never fails.
const PacketLayout& OpaqueTwin(const PacketLayout& layout);

// True for a mode code whose layout has a C row and a G row. Never fails.
bool HasColourRows(uint8_t mode);

// The header's flag byte for the material line's `flags`. Never fails.
uint8_t FlagByte(FlagRule rule, int32_t flags);

// The lowest material flags that `rule` turns into `flagByte`, or as near to it as the rule
// comes (bits it cannot give are left out). Never fails.
int32_t FlagsForFlagByte(FlagRule rule, uint8_t flagByte);

// True when the packet carries a texture page id and a CLUT id: textured polygons and sprites.
inline bool UsesTexture(const PacketLayout& layout) { return layout.traits.textured; }

// The material value positions of colour k's red (green and blue follow): 3k in untextured
// layouts, 9 + 3k in textured ones, behind the texture number and four coordinate pairs.
inline size_t ColourValuePosition(const PacketLayout& layout, size_t k) {
  return (layout.traits.textured ? 9 : 0) + 3 * k;
}

// The material value position of U of coordinate pair k (V follows): 1 + 2k, behind the
// texture number. A sprite's U and V are pair 0.
inline constexpr size_t UvValuePosition(size_t k) { return 1 + 2 * k; }

// 4 + 4 * ilen.
inline constexpr size_t PacketBytes(const PacketLayout& layout) {
  return kPacketHeaderBytes + 4 * static_cast<size_t>(layout.ilen);
}

}  // namespace tamrosk2

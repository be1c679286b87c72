// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts of the TMD primitive packets, as one table of data: for every mode code the
// format defines, the header constants, the rule that makes the flag byte and what each body
// word holds. The packet builder writes packets by the rows the linker writes, and a reader of
// TMD files decodes every row.
//
// A packet is a 4-byte header (olen, ilen, flag, mode) followed by ilen little-endian 32-bit
// body words; the longest, mode 61, is 44 bytes.
//
// The mode code: bits 7-5 the kind (001 polygon, 010 line, 011 sprite); for polygons bit 4
// Gouraud, bit 3 a quadrilateral, bit 2 a texture, bit 0 no light source (colours in place of
// normals); for lines bit 4 two colours; for sprites bits 4-3 the size. Bit 1 draws the
// primitive semi-transparent and changes nothing in the layout: each of the linker's 26 rows
// has a semi-transparent twin, which the linker never writes. The flag byte: bit 0 no light
// source, bit 1 double-sided, bit 2 a colour per vertex (lit untextured polygons only, where
// it picks the row).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamrosk2 {

inline constexpr size_t kPacketHeaderBytes = 4;
inline constexpr size_t kMaxBodyWords = 10;
inline constexpr size_t kMaxPacketBytes = kPacketHeaderBytes + 4 * kMaxBodyWords;  // 44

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

// True for a mode code whose layout has a C row and a G row. Never fails.
bool HasColourRows(uint8_t mode);

// The header's flag byte for the material line's `flags`. Never fails.
uint8_t FlagByte(FlagRule rule, int32_t flags);

// True when the packet carries a texture page id and a CLUT id: textured polygons and sprites.
bool UsesTexture(const PacketLayout& layout);

// The material value positions of colour k's red (green and blue follow): 3k in untextured
// layouts, 9 + 3k in textured ones, behind the texture number and four coordinate pairs.
size_t ColourValuePosition(const PacketLayout& layout, size_t k);

// The material value position of U of coordinate pair k (V follows): 1 + 2k, behind the
// texture number. A sprite's U and V are pair 0.
inline constexpr size_t UvValuePosition(size_t k) { return 1 + 2 * k; }

// 4 + 4 * ilen.
inline constexpr size_t PacketBytes(const PacketLayout& layout) {
  return kPacketHeaderBytes + 4 * static_cast<size_t>(layout.ilen);
}

}  // namespace tamrosk2

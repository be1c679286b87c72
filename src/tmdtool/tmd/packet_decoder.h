// SPDX-License-Identifier: GPL-3.0-or-later
// What a packet says, decoded by the shared table of packet layouts: the meaning of its mode
// code bits, and its colours, texture coordinates, texture page, CLUT, indices and sprite size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "common/packet_layouts.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

enum class PrimitiveKind : uint8_t { kTriangle, kQuadrilateral, kLine, kSprite, kUnknown };

// The mode code read bit by bit: bits 7-5 give the kind (001 polygons, with bit 3 for a
// quadrilateral; 010 lines; 011 sprites), bit 4 Gouraud shading (for lines: two colours),
// bit 2 a texture, bit 0 "unlit" (polygons only), bits 4-3 a sprite's size code.
struct ModeTraits {
  PrimitiveKind kind = PrimitiveKind::kUnknown;
  bool gouraud = false;
  bool textured = false;
  bool lit = false;
  int vertices = 0;    // 3, 4, 2 or 1
  int spriteSide = 0;  // 1, 8 or 16 for the fixed sizes, 0 for the free size and non-sprites
};

// Never fails: a code without a packet layout gets kind kUnknown.
ModeTraits DescribeMode(uint8_t mode);

// "triangle", "quadrilateral", "line", "sprite" or "unknown". Never fails.
const char* KindName(PrimitiveKind kind);

// "flat" or "Gouraud" for polygons and lines, "none" for sprites and unknown kinds. Never
// fails.
const char* ShadingName(const ModeTraits& traits);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Uv {
  uint8_t u = 0, v = 0;
};

// The texture page id: bits 0-3 X / 64, bit 4 Y / 256, bits 7-8 the pixel mode (0 4-bit,
// 1 8-bit, 2 16-bit); bits 5-6 and 9-15 are 0 in every page a TIM image gives.
struct TexturePage {
  uint16_t id = 0;
  int x = 0, y = 0;
  int pixelMode = 0;
  // 4, 8 or 16 (16 also for pixel mode 3, which no texture uses). Never fails.
  int BitsPerPixel() const { return pixelMode == 0 ? 4 : pixelMode == 1 ? 8 : 16; }
  // Frame-buffer columns the 256 texels of a row take: 64, 128 or 256. Never fails.
  int Columns() const { return pixelMode == 0 ? 64 : pixelMode == 1 ? 128 : 256; }
  // True when bits 5-6 or 9-15 are set. Never fails.
  bool UnusedBitsSet() const { return (id & 0xFE60) != 0; }
};
// Never fails: every 16-bit value decodes.
TexturePage DecodeTexturePage(uint16_t id);

// The CLUT id: bits 0-5 X / 16, bits 6-15 Y.
struct ClutPosition {
  uint16_t id = 0;
  int x = 0, y = 0;
};
// Never fails: every 16-bit value decodes (Y up to 1023, outside the frame buffer from 512).
ClutPosition DecodeClut(uint16_t id);

// A packet's fields, in the order of its layout. Counts say how many of each array are used.
struct DecodedPacket {
  const PacketLayout* layout = nullptr;
  ModeTraits traits;
  int colourCount = 0;
  std::array<Rgb, 4> colours{};
  int uvCount = 0;
  std::array<Uv, 4> uv{};
  bool hasTexture = false;
  uint16_t texturePage = 0;
  uint16_t clut = 0;
  int normalCount = 0;
  std::array<uint16_t, 4> normals{};
  int vertexCount = 0;
  std::array<uint16_t, 4> vertices{};
  bool hasSize = false;
  uint16_t width = 0, height = 0;
  // Byte 3 of the c0+m word, which repeats the mode code; -1 when the layout has none.
  int modeEcho = -1;
  // True when a byte that the layout fills with zero is not zero.
  bool padNotZero = false;
};

// Decodes `body` (layout.ilen words) by `layout`. The caller makes sure that the body has
// exactly ilen words; fewer words leave the missing fields at zero.
DecodedPacket DecodePacket(const PacketLayout& layout, std::span<const uint8_t> body);

// The layout that decodes `packet`: the row its mode code and flag byte select (bit 2 of the
// flag byte picks the G row), or nullptr for an unknown mode code.
const PacketLayout* LayoutOf(const RawPacket& packet);

// True when the flag byte is one that the layout's rule can make. Never fails.
bool FlagByteFits(const PacketLayout& layout, uint8_t flag);

// "0 to 3", "4 to 7", "1", "1 or 3": the flag bytes a layout's rule can make. Never fails.
std::string AllowedFlagBytes(const PacketLayout& layout);

// "flat textured quadrilateral, lit", "line, two colours", "sprite, 16 x 16" or "unknown
// mode". Never fails.
std::string DescribeModeText(uint8_t mode);

}  // namespace tamrosk2::tmdtool

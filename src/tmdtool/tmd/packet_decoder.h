// SPDX-License-Identifier: GPL-3.0-or-later
// What a packet says, decoded by the shared table of packet layouts: the meaning of its mode
// code bits, and its colours, texture coordinates, texture page, CLUT, indices and sprite size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "format/packet_layouts.h"
#include "format/rgb.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

// The mode code read bit by bit: bits 7-5 give the kind (001 polygons, with bit 3 for a
// quadrilateral; 010 lines; 011 sprites), bit 4 Gouraud shading (for lines: two colours),
// bit 2 a texture, bit 1 semi-transparent, bit 0 "unlit" (polygons only), bits 4-3 a sprite's
// size code.
struct ModeTraits {
  PolygonKind kind = PolygonKind::kUnknown;
  bool gouraud = false;
  bool textured = false;
  bool lit = false;
  bool semiTransparent = false;
  int vertices = 0;    // 3, 4, 2 or 1
  int spriteSide = 0;  // 1, 8 or 16 for the fixed sizes, 0 for the free size and non-sprites
};

// Never fails: a code without a packet layout gets kind kUnknown.
ModeTraits DescribeMode(uint8_t mode);

// "triangle", "quadrilateral", "line", "sprite" or "unknown". Never fails.
const char* KindName(PolygonKind kind);

// "flat" or "Gouraud" for polygons and lines, "none" for sprites and unknown kinds. Never
// fails.
const char* ShadingName(const ModeTraits& traits);

struct Uv {
  uint8_t u = 0, v = 0;
};

// The texture page id: bits 0-3 X / 64, bit 4 Y / 256, bits 5-6 how a semi-transparent
// primitive blends (BlendMode), bits 7-8 the pixel mode (0 4-bit, 1 8-bit, 2 16-bit); bits
// 9-15 mean nothing.
struct TexturePage {
  uint16_t id = 0;
  int x = 0, y = 0;
  int pixelMode = 0;
  int blendMode = 0;
  // 4, 8 or 16 (16 also for pixel mode 3, which no texture uses). Never fails.
  int BitsPerPixel() const { return pixelMode == 0 ? 4 : pixelMode == 1 ? 8 : 16; }
  // Frame-buffer columns the 256 texels of a row take: 64, 128 or 256. Never fails.
  int Columns() const { return pixelMode == 0 ? 64 : pixelMode == 1 ? 128 : 256; }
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

// How a semi-transparent primitive meets what lies behind it (B) on the frame buffer: mode 0
// B / 2 + F / 2, mode 1 B + F, mode 2 B - F, mode 3 B + F / 4, where F is the primitive's own
// colour. Textured primitives take the mode from their texture page, the others mode 0.
enum class BlendMode : uint8_t { kOpaque, kAverage, kAdd, kSubtract, kAddQuarter };

// "half the background plus half the primitive" and the like; "opaque". Never fails.
const char* BlendModeName(BlendMode mode);

// A packet's fields, in the order of its layout. Counts say how many of each array are used.
struct DecodedPacket {
  const PacketLayout* layout = nullptr;
  ModeTraits traits;
  uint8_t flag = 0;          // the header's flag byte
  bool doubleSided = false;  // polygons: bit 1 of the flag byte, drawn whichever side faces you
  BlendMode blend = BlendMode::kOpaque;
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
};

// Decodes `body` (layout.ilen words) by `layout`, with the header's flag byte `flag`. The
// caller makes sure that the body has exactly ilen words; fewer words leave the missing
// fields at zero.
DecodedPacket DecodePacket(const PacketLayout& layout, uint8_t flag, std::span<const uint8_t> body);

// The layout that decodes `packet`: the row its mode code and flag byte select (bit 2 of the
// flag byte picks the G row), or nullptr for a mode code the format does not define.
const PacketLayout* LayoutOf(const RawPacket& packet);

// The packet decoded by its layout, or nullopt when its mode code has none or its ilen is not
// the layout's.
std::optional<DecodedPacket> DecodeRawPacket(const RawPacket& packet);

// "flat textured quadrilateral, lit", "line, two colours", "sprite, 16 x 16", each followed by
// ", semi-transparent" where bit 1 is set, or "unknown mode". Never fails.
std::string DescribeModeText(uint8_t mode);

}  // namespace tamrosk2::tmdtool

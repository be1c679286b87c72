// SPDX-License-Identifier: GPL-3.0-or-later
// What a packet says, decoded by the table of packet layouts: what its mode code means (the
// row's trait columns), and its colours, texture coordinates, texture page, CLUT, indices and
// sprite size.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "format/packet_layouts.h"
#include "format/records.h"
#include "format/rgb.h"
#include "format/tim_format.h"

namespace tamrosk2 {

// The traits of mode code `mode` (of its C row where it has two). Never fails: a code
// without a packet layout gets kind kUnknown.
ModeTraits DescribeMode(uint8_t mode);

// A texture coordinate pair.
struct Uv {
  uint8_t u = 0, v = 0;
};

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

}  // namespace tamrosk2

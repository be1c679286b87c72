// SPDX-License-Identifier: GPL-3.0-or-later
// A packet made from what a PLY polygon line and a MAT line say, by the table of packet
// layouts: the mode code they give, and the packet's bytes. The linker writes its packets with
// these, and a tool that writes model text checks with them that the text gives a packet back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/packet_layouts.h"
#include "format/records.h"
#include "format/tmd_format.h"

namespace tamrosk2 {

// The mode code of a polygon of a known `kind` drawn by a material line: bit 2 of the flags
// lands in bit 1 of the code, which no layout of the linker has. Never fails.
uint8_t PacketModeCode(PolygonKind kind, const PolygonRecord& polygon,
                       const MaterialRecord& material);

// The layout the linker builds for the polygon and material line, or nullptr when the
// polygon's kind is unknown or their mode code has none. Never fails.
const PacketLayout* PacketLayoutFor(const PolygonRecord& polygon, const MaterialRecord& material);

// Writes the packet into `bytes` (room for kMaxPacketBytes) and returns its length. `texture`
// is used only by layouts that carry a texture. Never fails.
size_t EncodePacket(const PacketLayout& layout, const PolygonRecord& polygon,
                    const MaterialRecord& material, TextureEntry texture, uint8_t* bytes);

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
// One packet turned back into the PLY polygon line and the MAT line that make it, and the
// differences between a packet and the one the linker builds from those lines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/packet_decoder.h"
#include "format/packet_layouts.h"
#include "format/records.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/unlink/rsd_set.h"

namespace tamrosk2::tmdtool {

// The lines of one packet, before its texture is chosen.
struct PacketLines {
  // True when no lines make anything like the packet (a mode code without a layout, or an
  // object without vertices): the nearest set leaves it out, for `dropReason`.
  bool dropped = false;
  std::string dropReason;
  PolygonRecord polygon;
  MatLine material;  // its values without the texture number and coordinates
  const PacketLayout* layout = nullptr;
  // Textured packets: the ids they carry and their coordinates as stored (page-relative).
  bool textured = false;
  uint16_t texturePage = 0, clut = 0;
  int uvCount = 0;
  std::array<Uv, 4> uv{};
  std::vector<int32_t> colourValues;  // red, green, blue of each colour, in order
};

// The polygon and MAT lines nearest to `packet`, in an object of `vertexCount` vertices and
// `normalCount` normals: indices the linker would refuse become 0, and the semi-transparency
// bit, which the linker cannot set, is dropped. Never fails.
PacketLines PacketToLines(const RawPacket& packet, uint32_t vertexCount, uint32_t normalCount);

// Completes the MAT line of a textured packet: texture number `texture`, and the coordinates
// counted from the corner of the image that `use` describes. Does nothing for other packets.
// Never fails.
void SetTexture(PacketLines& lines, int32_t texture, const TextureUse& use);

// The MAT line as the linker's reader leaves it in its record. Never fails.
MaterialRecord ToMaterialRecord(const MatLine& line);

// One sentence per field of `packet` that differs from `rebuilt` (the linker's packet from the
// lines), saying why where the reason is known. Empty when they are the same bytes.
std::vector<std::string> DescribePacketDifferences(const RawPacket& packet,
                                                   std::span<const uint8_t> rebuilt,
                                                   uint32_t vertexCount, uint32_t normalCount);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// A packet made from what a PLY polygon line and a MAT line say, by the table of packet
// layouts: the checks the linker makes, the layout the lines choose and the packet's bytes; and
// back, the MAT line letters and flags that choose a layout. The linker writes its packets with
// these, and a tool that writes model text checks with them that the text gives a packet back.
// Nothing here prints: a refused line comes back as a PacketRefusal, which each program words
// in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/packet_layouts.h"
#include "format/records.h"
#include "format/tmd_format.h"

namespace tamrosk2 {

// Why the linker makes no packet of a polygon line and the MAT line that draws it.
enum class PacketRefusal : uint8_t {
  kNone,
  kVertexIndex,    // a vertex index outside the vertex list, negative ones included
  kNormalIndex,    // a normal index outside the normal list, where there is one
  kPolygonNumber,  // the MAT line names no polygon line
  kPolygonKind,    // the polygon line's flag is no kind (0 to 3)
  kUnsupported,    // the mode code of kind and MAT line has no layout: bit 2 of the flags set
  kTextureNumber,  // a textured packet's texture number names no entry of the texture table
};

// A refused index and where it stands in its polygon line.
struct IndexCheck {
  PacketRefusal refusal = PacketRefusal::kNone;  // kNone, kVertexIndex or kNormalIndex
  int32_t position = 0;                          // 0 to 3
};

// The first index of `polygon` outside a list of `vertexCount` vertices or `normalCount`
// normals, vertices first. A sprite carries its width and height in place of vertex indices 1
// and 2, so only its position is checked; every other kind has all four positions checked,
// used or not. With no normals there is nothing to check the normal indices against. Returns
// kNone when every index fits.
IndexCheck CheckPolygonIndices(const PolygonRecord& polygon, int64_t vertexCount,
                               int64_t normalCount);

// kPolygonNumber when `polygonNumber` names none of `polygonCount` polygon lines, else kNone.
inline PacketRefusal CheckPolygonNumber(int32_t polygonNumber, int64_t polygonCount) {
  return polygonNumber < 0 || polygonNumber >= polygonCount ? PacketRefusal::kPolygonNumber
                                                            : PacketRefusal::kNone;
}

// The packet of MAT line `material` drawing `polygon` (whose indices have passed
// CheckPolygonIndices) into `bytes` (room for kMaxPacketBytes), its length in `length`; a
// textured packet takes the page id, the CLUT id and the page offset of its texture number's
// entry of `textures`. Returns kPolygonKind, kUnsupported or kTextureNumber, in that order of
// checking, writing nothing, or kNone.
PacketRefusal MakePacket(const PolygonRecord& polygon, const MaterialRecord& material,
                         std::span<const TextureEntry> textures, uint8_t* bytes, size_t& length);

// The layout the linker builds for the polygon and material line, or nullptr when the
// polygon's kind is unknown or their mode code has none. Never fails.
const PacketLayout* PacketLayoutFor(const PolygonRecord& polygon, const MaterialRecord& material);

// Writes the packet into `bytes` (room for kMaxPacketBytes) and returns its length. `texture`
// is used only by layouts that carry a texture. Never fails.
size_t EncodePacket(const PacketLayout& layout, const PolygonRecord& polygon,
                    const MaterialRecord& material, TextureEntry texture, uint8_t* bytes);

// The letters and flags of a MAT line.
struct MaterialChoice {
  char shading = 'F';
  char material = 'C';
  int32_t flags = 0;
};

// The MAT line that makes the linker choose `layout` (one of its rows) for a polygon line of
// the layout's kind (and, for a sprite, size), and write `flagByte` as far as the layout's flag
// rule can give it. Never fails.
MaterialChoice ChooseMaterial(const PacketLayout& layout, uint8_t flagByte);

}  // namespace tamrosk2

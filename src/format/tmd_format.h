// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed parts of a TMD file, which the linker writes and tmdtool reads: the 12-byte
// header, the object table of 28-byte entries right behind it, the sizes of the words and
// vector entries of the sections, and the four kinds of polygon. The packets' own layouts are
// in packet_layouts.h.
//
// Offsets in the object table count from the start of the table (file offset 12), not from
// the start of the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/little_endian.h"
#include "format/records.h"

namespace tamrosk2 {

// The header: identifier 0x41, flags 0, the number of objects; three 32-bit words.
inline constexpr uint32_t kTmdIdentifier = 0x41;
inline constexpr size_t kTmdHeaderBytes = 12;

struct TmdHeader {
  uint32_t identifier = 0;
  uint32_t flags = 0;
  uint32_t objectCount = 0;
};

// Every section is a whole number of little-endian 32-bit words.
inline constexpr size_t kTmdWordBytes = 4;

// A vertex or a normal: three signed 16-bit values and a 16-bit pad.
inline constexpr size_t kVectorEntryBytes = 8;

// The 8 bytes of a vertex or normal entry at `bytes`: x, y, z and a zero pad. Never fails.
inline void PutVectorEntry(const VectorEntry& entry, uint8_t* bytes) {
  PutU16(bytes, static_cast<uint16_t>(entry.x));
  PutU16(bytes + 2, static_cast<uint16_t>(entry.y));
  PutU16(bytes + 4, static_cast<uint16_t>(entry.z));
  PutU16(bytes + 6, 0);
}

// One object table entry, its seven words in file order.
inline constexpr size_t kObjectEntryBytes = 28;
struct ObjectTableEntry {
  uint32_t vertexOffset = 0;
  uint32_t vertexCount = 0;
  uint32_t normalOffset = 0;
  uint32_t normalCount = 0;
  uint32_t primitiveOffset = 0;
  uint32_t primitiveCount = 0;
  int32_t scale = 0;
};

// The three header words at `bytes` and back. Never fail.
inline void PutTmdHeader(const TmdHeader& header, uint8_t* bytes) {
  PutU32(bytes, header.identifier);
  PutU32(bytes + 4, header.flags);
  PutU32(bytes + 8, header.objectCount);
}
inline TmdHeader GetTmdHeader(const uint8_t* bytes) {
  return {GetU32(bytes), GetU32(bytes + 4), GetU32(bytes + 8)};
}

// The 28 bytes of an object table entry at `bytes` and back. Never fail.
inline void PutObjectTableEntry(const ObjectTableEntry& entry, uint8_t* bytes) {
  PutU32(bytes, entry.vertexOffset);
  PutU32(bytes + 4, entry.vertexCount);
  PutU32(bytes + 8, entry.normalOffset);
  PutU32(bytes + 12, entry.normalCount);
  PutU32(bytes + 16, entry.primitiveOffset);
  PutU32(bytes + 20, entry.primitiveCount);
  PutU32(bytes + 24, static_cast<uint32_t>(entry.scale));
}
inline ObjectTableEntry GetObjectTableEntry(const uint8_t* bytes) {
  return {GetU32(bytes),
          GetU32(bytes + 4),
          GetU32(bytes + 8),
          GetU32(bytes + 12),
          GetU32(bytes + 16),
          GetU32(bytes + 20),
          static_cast<int32_t>(GetU32(bytes + 24))};
}

// What a polygon is: the flag of a PLY polygon line (0 to 3), and what the top bits of a
// packet's mode code say. Anything else is kUnknown.
enum class PolygonKind : uint8_t { kTriangle, kQuadrilateral, kLine, kSprite, kUnknown };

// The kind of a PLY polygon line's flag. Never fails.
constexpr PolygonKind PolygonKindOfFlag(int32_t flag) {
  return flag >= 0 && flag <= 3 ? static_cast<PolygonKind>(flag) : PolygonKind::kUnknown;
}

}  // namespace tamrosk2

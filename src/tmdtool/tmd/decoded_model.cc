// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd/decoded_model.h"

namespace tamrosk2::tmdtool {
namespace {

// Turns a TMD file into lists of vertices, normals and drawable packets, one set per object.
// DecodeObjects reads an object's vectors first, because the packets it then walks are kept or
// dropped by comparing their indices with the lengths of those lists. ReadVectors stops at the
// first entry outside the file, so the entries it returns keep their numbering from the file.
std::vector<Vector3> ReadVectors(const TmdFile& file, uint32_t offset, uint32_t count) {
  std::vector<Vector3> out;
  for (uint32_t k = 0; k < count; ++k) {
    std::optional<Vector3> v = file.VectorAt(offset, k);
    if (!v) break;
    out.push_back(*v);
  }
  return out;
}

}  // namespace

std::vector<DecodedObject> DecodeObjects(const TmdFile& file) {
  std::vector<DecodedObject> objects;
  std::optional<TmdHeader> header = file.Header();
  if (!header || !file.TableFits()) return objects;
  for (uint32_t i = 0; i < header->objectCount; ++i) {
    DecodedObject& object = objects.emplace_back();
    // TableFits() has shown that the whole table lies inside the file, so Object() returns a value
    // here.
    ObjectTableEntry entry = *file.Object(i);
    object.vertices = ReadVectors(file, entry.vertexOffset, entry.vertexCount);
    object.normals = ReadVectors(file, entry.normalOffset, entry.normalCount);
    PacketWalk walk(file, entry);
    while (std::optional<RawPacket> raw = walk.Next()) {
      std::optional<DecodedPacket> packet = DecodeRawPacket(*raw);
      // Skipping a packet does not disturb the walk, as Next() has already stepped past it by its
      // own ilen.
      if (!packet || packet->traits.kind == PolygonKind::kUnknown) continue;
      bool drawable = true;
      for (int k = 0; k < packet->vertexCount; ++k) {
        drawable &= packet->vertices[k] < object.vertices.size();
      }
      if (packet->traits.lit) {
        for (int k = 0; k < packet->normalCount; ++k) {
          drawable &= packet->normals[k] < object.normals.size();
        }
      }
      if (drawable) object.packets.push_back(*packet);
    }
  }
  return objects;
}

}  // namespace tamrosk2::tmdtool

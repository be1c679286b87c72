// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/relink.h"

#include "common/little_endian.h"
#include "common/packet_encoder.h"
#include "common/tmd_format.h"
#include "tmdtool/unlink/packet_text.h"

namespace tamrosk2::tmdtool {
namespace {

// The linker's index checks over every polygon line of the set.
std::string IndexFault(const RsdSet& set) {
  for (size_t i = 0; i < set.polygons.size(); ++i) {
    const PolygonRecord& p = set.polygons[i];
    size_t positions = PolygonKindOfFlag(p.flag) == PolygonKind::kSprite ? 1 : 4;
    for (size_t j = 0; j < positions; ++j) {
      if (p.vertexIndex[j] < 0 || static_cast<size_t>(p.vertexIndex[j]) >= set.vertices.size()) {
        return set.stem + ": polygon " + std::to_string(i) + " names a vertex beyond the list";
      }
    }
    for (size_t k = 0; !set.normals.empty() && k < 4; ++k) {
      if (p.normalIndex[k] < 0 || static_cast<size_t>(p.normalIndex[k]) >= set.normals.size()) {
        return set.stem + ": polygon " + std::to_string(i) + " names a normal beyond the list";
      }
    }
  }
  return {};
}

void PutVectors(const std::vector<Vector3>& vectors, std::vector<uint8_t>& out) {
  for (const Vector3& v : vectors) {
    size_t at = out.size();
    out.resize(at + kVectorEntryBytes);
    PutU16(&out[at], static_cast<uint16_t>(v.x));
    PutU16(&out[at + 2], static_cast<uint16_t>(v.y));
    PutU16(&out[at + 4], static_cast<uint16_t>(v.z));
    PutU16(&out[at + 6], 0);
  }
}

}  // namespace

size_t EncodeSetPacket(const RsdSet& set, size_t m, const std::vector<SetTim>& tims,
                       uint8_t* bytes) {
  const MatLine& line = set.materials[m];
  if (line.polygon < 0 || static_cast<size_t>(line.polygon) >= set.polygons.size()) return 0;
  const PolygonRecord& polygon = set.polygons[static_cast<size_t>(line.polygon)];
  MaterialRecord material = ToMaterialRecord(line);
  const PacketLayout* layout = PacketLayoutFor(polygon, material);
  if (layout == nullptr) return 0;
  TextureEntry texture = TextureEntry::NoEntry();
  if (UsesTexture(*layout)) {
    int32_t number = material.values[0];
    if (number < 0 || static_cast<size_t>(number) >= set.textures.size()) return 0;
    const SetTim& tim = tims[set.textures[static_cast<size_t>(number)]];
    texture = TextureEntry{tim.texturePage, tim.clut, static_cast<uint8_t>(tim.offsetU),
                           static_cast<uint8_t>(tim.offsetV)};
  }
  return EncodePacket(*layout, polygon, material, texture, bytes);
}

std::vector<uint8_t> LinkSets(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims,
                              bool grouped, std::string& error) {
  std::vector<std::vector<uint8_t>> packets(sets.size());
  uint64_t objects = 0, primitiveBytes = 0, vertexBytes = 0;
  for (size_t s = 0; s < sets.size(); ++s) {
    const RsdSet& set = sets[s];
    error = IndexFault(set);
    if (!error.empty()) return {};
    for (size_t m = 0; m < set.materials.size(); ++m) {
      uint8_t bytes[kMaxPacketBytes];
      size_t length = EncodeSetPacket(set, m, tims, bytes);
      if (length == 0) {
        error = set.stem + ": MAT line " + std::to_string(m) + " makes no packet";
        return {};
      }
      packets[s].insert(packets[s].end(), bytes, bytes + length);
    }
    uint64_t listed = 0;
    for (uint32_t count : set.groups) listed += count;
    if (listed != set.materials.size()) {
      error = set.stem + ": the groups do not list every packet once";
      return {};
    }
    objects += grouped ? set.groups.size() : 1;
    primitiveBytes += packets[s].size();
    vertexBytes += kVectorEntryBytes * set.vertices.size();
  }
  std::vector<uint8_t> out(kTmdHeaderBytes + kObjectEntryBytes * objects);
  PutTmdHeader({kTmdIdentifier, 0, static_cast<uint32_t>(objects)}, out.data());
  uint64_t primitiveOffset = kObjectEntryBytes * objects;
  uint64_t vertexOffset = primitiveOffset + primitiveBytes;
  uint64_t normalOffset = vertexOffset + vertexBytes;
  size_t entry = kTmdHeaderBytes;
  auto putEntry = [&](const RsdSet& set, uint64_t count) {
    PutObjectTableEntry(
        {static_cast<uint32_t>(vertexOffset), static_cast<uint32_t>(set.vertices.size()),
         static_cast<uint32_t>(normalOffset), static_cast<uint32_t>(set.normals.size()),
         static_cast<uint32_t>(primitiveOffset), static_cast<uint32_t>(count), 0},
        &out[entry]);
    entry += kObjectEntryBytes;
  };
  for (size_t s = 0; s < sets.size(); ++s) {
    const RsdSet& set = sets[s];
    if (!grouped) {
      putEntry(set, set.materials.size());
      primitiveOffset += packets[s].size();
    } else {
      // The groups list the packets in order, so each group's packets follow the last one's.
      size_t at = 0;
      for (uint32_t count : set.groups) {
        putEntry(set, count);
        for (uint32_t k = 0; k < count; ++k) {
          size_t bytes = 4 + 4 * size_t{packets[s][at + 1]};
          at += bytes;
          primitiveOffset += bytes;
        }
      }
    }
    vertexOffset += kVectorEntryBytes * set.vertices.size();
    normalOffset += kVectorEntryBytes * set.normals.size();
  }
  for (const auto& bytes : packets) out.insert(out.end(), bytes.begin(), bytes.end());
  for (const RsdSet& set : sets) PutVectors(set.vertices, out);
  for (const RsdSet& set : sets) PutVectors(set.normals, out);
  return out;
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/relink.h"

#include "format/little_endian.h"
#include "format/packet_encoder.h"
#include "format/tmd_format.h"
#include "format/tmd_layout.h"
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

void PutVectors(const std::vector<VectorEntry>& vectors, std::vector<uint8_t>& out) {
  for (const VectorEntry& v : vectors) {
    size_t at = out.size();
    out.resize(at + kVectorEntryBytes);
    PutU16(&out[at], static_cast<uint16_t>(v.x));
    PutU16(&out[at + 2], static_cast<uint16_t>(v.y));
    PutU16(&out[at + 4], static_cast<uint16_t>(v.z));
    PutU16(&out[at + 6], 0);
  }
}

// The packet the linker builds from MAT line `m` of `set` (whose TEX lines name `tims`), into
// `bytes` (room for kMaxPacketBytes); returns its length, or 0 where the linker refuses the
// line.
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
    texture = tims[set.textures[static_cast<size_t>(number)]].Texture();
  }
  return EncodePacket(*layout, polygon, material, texture, bytes);
}

}  // namespace

std::vector<uint8_t> LinkSets(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims,
                              bool grouped, std::vector<size_t>& packetLengths,
                              std::string& error) {
  packetLengths.clear();
  std::vector<uint8_t> packets;
  std::vector<ObjectSummary> summaries;
  // Every set is laid out by its groups, ungrouped one group of all its packets, so that the
  // packet bytes of a set need not fit a summary's 32-bit counter.
  std::vector<GroupExtent> groups;
  for (const RsdSet& set : sets) {
    error = IndexFault(set);
    if (!error.empty()) return {};
    size_t first = packetLengths.size();
    for (size_t m = 0; m < set.materials.size(); ++m) {
      uint8_t bytes[kMaxPacketBytes];
      size_t length = EncodeSetPacket(set, m, tims, bytes);
      if (length == 0) {
        error = set.stem + ": MAT line " + std::to_string(m) + " makes no packet";
        return {};
      }
      packets.insert(packets.end(), bytes, bytes + length);
      packetLengths.push_back(length);
    }
    uint64_t listed = 0;
    for (uint32_t count : set.groups) listed += count;
    if (listed != set.materials.size()) {
      error = set.stem + ": the groups do not list every packet once";
      return {};
    }
    ObjectSummary summary;
    summary.vertexBytes = static_cast<int32_t>(kVectorEntryBytes * set.vertices.size());
    summary.vertexCount = static_cast<int32_t>(set.vertices.size());
    summary.normalBytes = static_cast<int32_t>(kVectorEntryBytes * set.normals.size());
    summary.normalCount = static_cast<int32_t>(set.normals.size());
    std::vector<uint32_t> counts = set.groups;
    if (!grouped) counts = {static_cast<uint32_t>(set.materials.size())};
    summary.groupCount = static_cast<int32_t>(counts.size());
    summaries.push_back(summary);
    // The groups list the packets in order, so each group's packets follow the last one's.
    size_t at = first;
    for (uint32_t count : counts) {
      GroupExtent group{count, 0};
      for (uint32_t k = 0; k < count; ++k) group.bytes += packetLengths[at++];
      groups.push_back(group);
    }
  }
  TmdLayout layout = LayOutTmd(summaries, true, static_cast<uint32_t>(groups.size()), groups);
  std::vector<uint8_t> out(kTmdHeaderBytes + layout.tableBytes);
  PutTmdHeader({kTmdIdentifier, 0, layout.objectCount}, out.data());
  for (size_t r = 0; r < layout.objects.size(); ++r) {
    PutObjectTableEntry(layout.objects[r], &out[kTmdHeaderBytes + kObjectEntryBytes * r]);
  }
  out.insert(out.end(), packets.begin(), packets.end());
  for (const RsdSet& set : sets) PutVectors(set.vertices, out);
  for (const RsdSet& set : sets) PutVectors(set.normals, out);
  return out;
}

}  // namespace tamrosk2::tmdtool

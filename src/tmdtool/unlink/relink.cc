// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/relink.h"

#include "format/packet_encoder.h"
#include "format/tmd_format.h"
#include "format/tmd_layout.h"
#include "tmdtool/unlink/packet_text.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

// What the linker's refusal says of the polygon line or MAT line it refuses. The sets are made
// to link, so any of these is a fault of tmdtool; a MAT line is only said to make no packet.
const char* RefusalText(PacketRefusal refusal) {
  switch (refusal) {
    case PacketRefusal::kVertexIndex:
      return "names a vertex beyond the list";
    case PacketRefusal::kNormalIndex:
      return "names a normal beyond the list";
    case PacketRefusal::kPolygonNumber:
    case PacketRefusal::kPolygonKind:
    case PacketRefusal::kUnsupported:
    case PacketRefusal::kTextureNumber:
      return "makes no packet";
    case PacketRefusal::kNone:
      break;
  }
  return "";
}

// The linker's checks of every polygon line of the set, in its order: the reason of the first
// line refused, or an empty string.
std::string IndexFault(const RsdSet& set) {
  for (size_t i = 0; i < set.polygons.size(); ++i) {
    IndexCheck check =
        CheckPolygonIndices(set.polygons[i], static_cast<int64_t>(set.vertices.size()),
                            static_cast<int64_t>(set.normals.size()));
    if (check.refusal != PacketRefusal::kNone) {
      return set.stem + ": polygon " + std::to_string(i) + " " + RefusalText(check.refusal);
    }
  }
  return {};
}

void PutVectors(const std::vector<VectorEntry>& vectors, std::vector<uint8_t>& out) {
  for (const VectorEntry& v : vectors) {
    size_t at = out.size();
    out.resize(at + kVectorEntryBytes);
    PutVectorEntry({v.x, v.y, v.z}, &out[at]);
  }
}

// The packets the linker builds from the MAT lines of `set` (whose TEX lines name `tims`),
// appended to `packets` with their lengths; returns the reason of the first MAT line it
// refuses, or an empty string.
std::string EncodeSetPackets(const RsdSet& set, const std::vector<SetTim>& tims,
                             std::vector<uint8_t>& packets, std::vector<size_t>& lengths) {
  std::vector<TextureEntry> textures;
  for (size_t tim : set.textures) textures.push_back(tims[tim].Texture());
  for (size_t m = 0; m < set.materials.size(); ++m) {
    MaterialRecord material = ToMaterialRecord(set.materials[m]);
    PacketRefusal refusal =
        CheckPolygonNumber(material.polygonNumber, static_cast<int64_t>(set.polygons.size()));
    uint8_t bytes[kMaxPacketBytes];
    size_t length = 0;
    if (refusal == PacketRefusal::kNone) {
      const PolygonRecord& polygon = set.polygons[static_cast<size_t>(material.polygonNumber)];
      refusal = MakePacket(polygon, material, textures, bytes, length);
    }
    if (refusal != PacketRefusal::kNone) {
      return set.stem + ": MAT line " + std::to_string(m) + " " + RefusalText(refusal);
    }
    packets.insert(packets.end(), bytes, bytes + length);
    lengths.push_back(length);
  }
  return {};
}

}  // namespace

std::vector<uint8_t> LinkSets(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims,
                              bool grouped, std::vector<size_t>& packetLengths) {
  packetLengths.clear();
  std::vector<uint8_t> packets;
  std::vector<ObjectSummary> summaries;
  // Every set is laid out by its groups, ungrouped one group of all its packets, so that the
  // packet bytes of a set need not fit a summary's 32-bit counter.
  std::vector<GroupExtent> groups;
  for (const RsdSet& set : sets) {
    size_t first = packetLengths.size();
    std::string refusal = IndexFault(set);
    if (refusal.empty()) refusal = EncodeSetPackets(set, tims, packets, packetLengths);
    if (!refusal.empty()) throw Failure{kExitFailedCheck, std::move(refusal)};
    uint64_t listed = 0;
    for (uint32_t count : set.groups) listed += count;
    if (listed != set.materials.size()) {
      throw Failure{kExitFailedCheck, set.stem + ": the groups do not list every packet once"};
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/tmd_layout.h"

namespace tamrosk2 {

// Sums the section sizes first, since the vertex and normal sections start only behind all the
// packets, then walks the summaries once more to fill the object table with running offsets. The
// sections follow the table in the order packets, vertices, normals.
TmdLayout LayOutTmd(std::span<const ObjectSummary> summaries, bool grouped, uint32_t objectCount,
                    std::span<const GroupExtent> groups) {
  TmdLayout layout;
  layout.objectCount = grouped ? objectCount : static_cast<uint32_t>(summaries.size());
  for (const ObjectSummary& summary : summaries) {
    layout.vertexBytes += NonNegative(summary.vertexBytes);
    layout.normalBytes += NonNegative(summary.normalBytes);
    if (!grouped) layout.primitiveBytes += NonNegative(summary.primitiveBytes);
  }
  // Grouped output holds the packets that its groups list, which need not be every packet
  // once: the offsets and the file size follow from the size of those.
  if (grouped) {
    for (const GroupExtent& group : groups) layout.primitiveBytes += group.bytes;
  }
  // When grouped, this must equal the number of entries pushed below, or the offsets miss their
  // sections.
  layout.tableBytes = uint64_t{layout.objectCount} * kObjectEntryBytes;
  layout.fileBytes = kTmdHeaderBytes + layout.tableBytes + layout.primitiveBytes +
                     layout.vertexBytes + layout.normalBytes;

  // With one RSD file of two groups of 40 and 60 packet bytes, the table takes 56 bytes, the
  // packets start at 56 and 96, and both objects get vertex offset 156.
  uint64_t primitiveOffset = layout.tableBytes;
  uint64_t vertexOffset = layout.tableBytes + layout.primitiveBytes;
  uint64_t normalOffset = vertexOffset + layout.vertexBytes;
  auto entry = [&](const ObjectSummary& summary, uint32_t primitiveCount) {
    ObjectTableEntry object;
    object.vertexOffset = static_cast<uint32_t>(vertexOffset);
    object.vertexCount = static_cast<uint32_t>(summary.vertexCount);
    object.normalOffset = static_cast<uint32_t>(normalOffset);
    object.normalCount = static_cast<uint32_t>(summary.normalCount);
    object.primitiveOffset = static_cast<uint32_t>(primitiveOffset);
    object.primitiveCount = primitiveCount;
    layout.objects.push_back(object);
  };
  // Runs on across the RSD files and is not reset; `groups` needs an element for each group the
  // summaries count, as nothing checks the index.
  size_t group = 0;
  for (const ObjectSummary& summary : summaries) {
    if (grouped) {
      for (uint64_t i = 0; i < NonNegative(summary.groupCount); ++i, ++group) {
        entry(summary, groups[group].count);
        primitiveOffset += groups[group].bytes;
      }
    } else {
      entry(summary, static_cast<uint32_t>(summary.primitiveCount));
      primitiveOffset += NonNegative(summary.primitiveBytes);
    }
    // Advances only after the file's last group, so that its objects get equal vertex and normal
    // offsets.
    vertexOffset += NonNegative(summary.vertexBytes);
    normalOffset += NonNegative(summary.normalBytes);
  }
  return layout;
}

}  // namespace tamrosk2

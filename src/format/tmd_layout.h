// SPDX-License-Identifier: GPL-3.0-or-later
// Where everything goes in the TMD file: the object count, the size of each section and of
// the whole file, and the object table. Worked out from the counts alone, with no file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/records.h"
#include "format/tmd_format.h"

namespace tamrosk2 {

// What the object table needs of one group: its polygon count and the bytes of its packets.
struct GroupExtent {
  uint32_t count = 0;
  uint64_t bytes = 0;
};

// A count or size from an ObjectSummary as a size: one that went negative contributes nothing.
inline uint64_t NonNegative(int32_t value) { return value > 0 ? static_cast<uint64_t>(value) : 0; }

struct TmdLayout {
  uint32_t objectCount = 0;
  uint64_t tableBytes = 0;      // the object table
  uint64_t primitiveBytes = 0;  // the packets that the objects use
  uint64_t vertexBytes = 0;
  uint64_t normalBytes = 0;
  uint64_t fileBytes = 0;  // header, table and the three sections
  std::vector<ObjectTableEntry> objects;
};

// The layout of one object per RSD file (`groups` empty and `grouped` false), or of one object
// per group (`groups` holds the groups of all RSD files in order, as many for each as its group
// count says; `objectCount` is the run's group total). Counts and sizes that went negative
// contribute nothing; offsets count from the start of the object table and keep their low 32
// bits; the scale stays 0. The groups of one RSD file share its vertex and normal sections.
// Never fails.
TmdLayout LayOutTmd(std::span<const ObjectSummary> summaries, bool grouped, uint32_t objectCount,
                    std::span<const GroupExtent> groups);

}  // namespace tamrosk2

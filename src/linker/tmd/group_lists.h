// SPDX-License-Identifier: GPL-3.0-or-later
// The group lists of the group scratch file, read back with their polygon indices turned into
// packet numbers of the whole run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/records.h"
#include "platform/file.h"

namespace tamrosk2 {

// Where the packets of one RSD file lie in the primitive stream of the run.
struct PacketRange {
  uint64_t first = 0;  // run-wide number of the file's packet 0
  uint32_t count = 0;  // one packet per MAT line
};

// One range per RSD file, in order: each file's packets follow those of the files before it,
// and a negative MAT count gives no packets. Cannot fail.
std::vector<PacketRange> PacketRanges(std::span<const ObjectSummary> summaries);

// The number of packets of the whole run. Cannot fail.
uint64_t PacketTotal(std::span<const PacketRange> ranges);

// Reads the next group list of `grp` (a count n, then n indices, 32-bit words) into `packets`,
// replacing its content: index k of the group's RSD file becomes packet range.first + k. A
// file that ends inside the list ends the run with the file-ended message naming the file; an
// index outside the range (negative included) ends it with the group index message, giving
// `groupNumber` (counted within the RSD file's GRP file) and the index.
void ReadGroupList(platform::InputFile& grp, PacketRange range, int32_t groupNumber,
                   std::vector<uint64_t>& packets);

}  // namespace tamrosk2

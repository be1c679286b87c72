// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/tmd/group_lists.h"

#include "format/little_endian.h"
#include "linker/run/fault.h"
#include "platform/buffered_read.h"

namespace tamrosk2 {
namespace {

uint32_t ReadWord(platform::InputFile& file) {
  uint8_t bytes[4];
  if (ReadBuffered(file, bytes, sizeof bytes) != sizeof bytes) Fail(Msg::kFileEnded, {file.name()});
  return GetU32(bytes);
}

}  // namespace

std::vector<PacketRange> PacketRanges(std::span<const ObjectSummary> summaries) {
  std::vector<PacketRange> ranges;
  ranges.reserve(summaries.size());
  uint64_t first = 0;
  for (const ObjectSummary& summary : summaries) {
    uint32_t count = summary.primitiveCount > 0 ? static_cast<uint32_t>(summary.primitiveCount) : 0;
    ranges.push_back({first, count});
    first += count;
  }
  return ranges;
}

uint64_t PacketTotal(std::span<const PacketRange> ranges) {
  return ranges.empty() ? 0 : ranges.back().first + ranges.back().count;
}

void ReadGroupList(platform::InputFile& grp, PacketRange range, int32_t groupNumber,
                   std::vector<uint64_t>& packets) {
  packets.clear();
  // Every index is read from the file before it is kept, so a count that the file does not
  // back ends at the file's end rather than growing the list.
  uint32_t count = ReadWord(grp);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = ReadWord(grp);
    if (index >= range.count) {
      Fail(Msg::kGroupIndexInvalid, {groupNumber, static_cast<int32_t>(index)});
    }
    packets.push_back(range.first + index);
  }
}

}  // namespace tamrosk2

// Polygon groups of a GRP file.
#pragma once

#include <cstdint>

#include "common/run_context.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads every group of `grp`, appends one group list each to the group scratch file, adds the
// number of groups to context.groupTotal and returns it. `packetCount` is the number of
// packets of the RSD file; an index outside it is refused. Faults end the run.
int32_t ReadGroups(RunContext& context, platform::InputFile& grp, int32_t packetCount);

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
// Polygon groups of a GRP file.
#pragma once

#include <cstdint>

#include "linker/run/run_context.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads every group of `grp`, appends one group list each (its polygon count, then its
// polygon indices, 32-bit little-endian words) to the group scratch file with a progress line
// after each group, adds the number of groups to context.groupTotal and returns it.
// `packetCount` is the number of packets of the RSD file (0 when negative); an index outside
// it is refused. Ends the run with a message for: a file that ends before a line it still
// needs, a header line without a blank or tab, a negative count, a group whose lines yield
// more or fewer indices than its count, an index outside the packets, and a number of 20 or
// more characters.
int32_t ReadGroups(RunContext& context, platform::InputFile& grp, int32_t packetCount);

}  // namespace tamrosk2

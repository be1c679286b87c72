// SPDX-License-Identifier: GPL-3.0-or-later
// What the linker makes of RSD sets in memory: each packet, by the linker's own packet encoder,
// and the whole TMD file, laid out as its assembler lays it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tmdtool/unlink/rsd_set.h"

namespace tamrosk2::tmdtool {

// The TMD file that the linker writes from `sets` (grouped: one object per group), with the
// length of every packet in `packetLengths`, in the order they follow each other. Throws
// Failure (util/failure.h, status 1) with the reason for sets the linker would refuse.
std::vector<uint8_t> LinkSets(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims,
                              bool grouped, std::vector<size_t>& packetLengths);

}  // namespace tamrosk2::tmdtool

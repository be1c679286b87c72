// Primitive packets from the polygon lines of a PLY file and the lines of a MAT file.
#pragma once

#include <cstdint>
#include <span>

#include "common/records.h"
#include "common/run_context.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads the polygon lines of `ply` and the material lines of `mat`, appends one packet per
// material line to the primitive scratch file and returns the bytes appended. `textures` is
// the RSD file's texture table (empty when it has none). Faults end the run with their
// messages.
int32_t BuildPrimitivePackets(RunContext& context, platform::InputFile& mat,
                              platform::InputFile& ply, const ModelCounts& counts,
                              std::span<const TextureEntry> textures);

}  // namespace tamrosk2

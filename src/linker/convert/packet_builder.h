// SPDX-License-Identifier: GPL-3.0-or-later
// Primitive packets from the polygon lines of a PLY file and the lines of a MAT file.
#pragma once

#include <cstdint>
#include <span>

#include "linker/run/run_context.h"
#include "linker/run/run_records.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads the polygon lines of `ply` into the polygon scratch file "~ply.tmp" of the working
// directory, then the material lines of `mat`, appends one packet per material line to the
// primitive scratch file with a progress line each, deletes "~ply.tmp" and returns the bytes
// appended. `textures` is the RSD file's texture table (empty when it has none). "~ply.tmp" is
// held from before it is emptied until after it is deleted: a run that reads models of the
// same directory meanwhile waits for it.
// Ends the run, leaving "~ply.tmp" behind, with: the vertex or normal index message for an
// index outside its list; the polygon number message for a material line naming no polygon
// line; the FLAG message for a polygon kind above 3; the unsupported primitive message for
// flags with bit 2 set; the texture number message for a textured polygon or sprite whose
// texture is not in the table; the scratch message when "~ply.tmp" cannot be created or read
// back, the write message when it cannot be written; and the messages of the line readers.
int32_t BuildPrimitivePackets(RunContext& context, platform::InputFile& mat,
                              platform::InputFile& ply, const ModelCounts& counts,
                              std::span<const TextureEntry> textures);

}  // namespace tamrosk2

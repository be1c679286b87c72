// Counts, vertices and normals of a model.
#pragma once

#include <cstdint>

#include "common/records.h"
#include "common/run_context.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads the PLY counts line into the vertex, normal and polygon counts. A file that ends
// first ends the run with the file-ended message.
void ReadPlyCounts(platform::InputFile& ply, ModelCounts& counts);

// Reads the MAT count line and returns the material count. Fails like ReadPlyCounts.
int32_t ReadMaterialCount(platform::InputFile& mat);

// Reads `count` vertex or normal lines, appends one 8-byte entry each to `scratch` with a
// progress line after each, and returns count * 8 (0 for a count of 0 or less).
int32_t WriteVectorSection(RunContext& context, platform::InputFile& ply,
                           platform::OutputFile& scratch, int32_t count, VectorKind kind);

}  // namespace tamrosk2

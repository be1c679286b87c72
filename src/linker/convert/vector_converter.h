// SPDX-License-Identifier: GPL-3.0-or-later
// Counts, vertices and normals of a model.
#pragma once

#include <cstdint>

#include "linker/run/run_context.h"
#include "linker/run/run_records.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads the PLY counts line into the vertex, normal and polygon counts. A file that ends
// first ends the run with the file-ended message.
void ReadPlyCounts(platform::InputFile& ply, ModelCounts& counts);

// Reads the MAT count line and returns the material count. Fails like ReadPlyCounts.
int32_t ReadMaterialCount(platform::InputFile& mat);

// The three reals of one vertex or normal line, as written in the PLY file.
struct PlyVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Reads the next number line of `ply` and returns its first three values; values the line
// lacks are 0.0. Fails like ReadPlyCounts, and with the too-many-digits message for a value
// of 20 or more characters.
PlyVector ReadPlyVector(platform::InputFile& ply);

// A vertex rounded to the nearest integer (halves upward), or a normal in 12-bit fixed point
// truncated toward zero; each value keeps its low 16 bits. A value whose integer is 2^63 or
// more in magnitude, infinite or not a number becomes 0. Never fails.
VectorEntry ConvertVector(double x, double y, double z, VectorKind kind);

// Reads `count` vertex or normal lines, appends one 8-byte entry each to `scratch` with a
// progress line after each, and returns count * 8 (0 for a count of 0 or less, wrapping
// modulo 2^32 for counts too large for it). Fails like ReadPlyVector.
int32_t WriteVectorSection(RunContext& context, platform::InputFile& ply,
                           platform::OutputFile& scratch, int32_t count, VectorKind kind);

}  // namespace tamrosk2

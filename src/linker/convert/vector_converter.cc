// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/vector_converter.h"

#include <cmath>

#include "format/tmd_format.h"
#include "linker/scan/scanner.h"

namespace tamrosk2 {
namespace {

// Rounds to the nearest integer with halves going up (2.5 to 3, -2.5 to -2). The choice is
// made on the exact fractional part: adding 0.5 first would round 0.49999999999999994 up to 1.
double RoundVertex(double value) {
  // The difference from the value truncated toward zero is exact, and costs no call as
  // modf does; for an infinity it is not a number and the choice below keeps the infinity.
  double fraction = value - std::trunc(value);
  if (fraction < -0.5) return std::floor(value);
  if (fraction < 0.0) return std::ceil(value);
  if (fraction < 0.5) return std::floor(value);
  return std::ceil(value);  // also a NaN, which stays NaN
}

// The low 16 bits of the 64-bit integer of an integral `value`. Magnitudes of 2^63 and more,
// infinities and NaN have no 64-bit integer and end as 0; casting them would be undefined.
int16_t Low16(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(std::fabs(value) < kTwoTo63)) return 0;
  auto whole = static_cast<uint64_t>(static_cast<int64_t>(value));
  return static_cast<int16_t>(static_cast<uint16_t>(whole));
}

int16_t ConvertValue(double value, VectorKind kind) {
  // Normals are fixed point with 12 fraction bits: 4096 stands for 1.0.
  if (kind == VectorKind::kNormal) return Low16(std::trunc(value * 4096.0));
  return Low16(RoundVertex(value));
}

}  // namespace

void ReadPlyCounts(platform::InputFile& ply, ModelCounts& counts) {
  char line[kLineCapacity];
  const char* position = ReadNumberLine(ply, line);
  counts.vertexCount = TakeInt(&position, kBlankTab);
  counts.normalCount = TakeInt(&position, kBlankTab);
  counts.polygonCount = TakeInt(&position, kBlankTab);
}

int32_t ReadMaterialCount(platform::InputFile& mat) {
  char line[kLineCapacity];
  // Converted straight from the line, so the count has no token length limit.
  return ParseInt(ReadNumberLine(mat, line));
}

PlyVector ReadPlyVector(platform::InputFile& ply) {
  char line[kLineCapacity];
  const char* position = ReadNumberLine(ply, line);
  PlyVector vector;
  vector.x = TakeReal(&position, kBlankTab);
  vector.y = TakeReal(&position, kBlankTab);
  vector.z = TakeReal(&position, kBlankTab);
  return vector;
}

VectorEntry ConvertVector(double x, double y, double z, VectorKind kind) {
  return {ConvertValue(x, kind), ConvertValue(y, kind), ConvertValue(z, kind)};
}

int32_t WriteVectorSection(RunContext& context, platform::InputFile& ply,
                           platform::OutputFile& scratch, int32_t count, VectorKind kind) {
  if (count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    PlyVector vector = ReadPlyVector(ply);
    uint8_t bytes[kVectorEntryBytes];
    PutVectorEntry(ConvertVector(vector.x, vector.y, vector.z, kind), bytes);
    scratch.Write(bytes, sizeof bytes);
    context.console.Progress(i + 1, count);
  }
  // From 268435456 entries on, the size no longer fits a signed 32-bit field and wraps like
  // every other 32-bit value; the entries themselves are all written.
  return static_cast<int32_t>(static_cast<uint32_t>(count) * uint32_t{kVectorEntryBytes});
}

}  // namespace tamrosk2

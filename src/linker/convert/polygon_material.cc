// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/convert/polygon_material.h"

#include <algorithm>
#include <cstring>

#include "linker/run/fault.h"
#include "linker/scan/scanner.h"

namespace tamrosk2 {
namespace {

// Blanks and tabs are passed over; a position of none stays none.
const char* SkipBlankTab(const char* position) {
  if (position == nullptr) return nullptr;
  while (*position == ' ' || *position == '\t') ++position;
  return position;
}

bool IsMaterialLetter(char c) { return c == 'C' || c == 'D' || c == 'G' || c == 'H' || c == 'T'; }

}  // namespace

PolygonRecord ReadPolygonLine(platform::InputFile& ply) {
  char line[kLineCapacity];
  const char* position = ReadNumberLine(ply, line);
  // flag, four vertex indices, four normal indices; the fields a line lacks are 0.
  int32_t fields[9] = {};
  TakeInts(&position, kBlankTab, fields, 9);
  PolygonRecord record;
  record.flag = fields[0];
  std::copy(fields + 1, fields + 5, record.vertexIndex.begin());
  std::copy(fields + 5, fields + 9, record.normalIndex.begin());
  return record;
}

MaterialRecord ReadMaterialLine(platform::InputFile& mat) {
  MaterialRecord record;  // every byte 0x80
  char line[kLineCapacity];
  const char* position = ReadNumberLine(mat, line);
  record.polygonNumber = TakeInt(&position, kBlankTab);

  // The values start at the first number behind the flags, so the number search passes over
  // the letters.
  const char* behindFlags = nullptr;
  record.flags = TakeInt(&position, kBlankTab, &behindFlags);
  const char* values = position;

  // A line with no number behind its first one has no flags token to stand behind: it has no
  // shading letter either.
  const char* shading = SkipBlankTab(behindFlags);
  if (shading == nullptr || (*shading != 'F' && *shading != 'G')) Fail(Msg::kMatShadingInvalid);
  record.shading = static_cast<uint8_t>(*shading & 1);

  const char* material = SkipBlankTab(shading + 1);
  if (!IsMaterialLetter(*material)) Fail(Msg::kMatMaterialInvalid);
  record.materialType = *material;

  TakeInts(&values, kBlankTab, record.values.data(), kMaterialValueCount);
  return record;
}

}  // namespace tamrosk2

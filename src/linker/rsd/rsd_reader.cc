// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/rsd/rsd_reader.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "linker/convert/group_reader.h"
#include "linker/convert/packet_builder.h"
#include "linker/convert/vector_converter.h"
#include "linker/rsd/tim_reader.h"
#include "linker/run/fault.h"
#include "linker/scan/scanner.h"
#include "platform/file.h"

namespace tamrosk2 {
namespace {

using platform::InputFile;

// Reads the next line of the description; every line looked for must still come.
void ReadDescriptionLine(InputFile& rsd, char* line) {
  if (ReadLine(rsd, line, kLineCapacity) == 0) Fail(Msg::kRsdError);
}

}  // namespace

std::string RsdDirectoryPart(const std::string& name) {
  size_t rsd = name.find(".rsd");
  if (rsd == std::string::npos) return "";
  size_t backslash = name.rfind('\\', rsd);
  return backslash == std::string::npos ? "" : name.substr(0, backslash + 1);
}

int32_t ParseTextureCount(const char* line) {
  const char* found = std::strstr(line, "NTEX");
  if (found == nullptr) return -1;
  const char* value = found + 4;
  while (*value == ' ' || *value == '\t' || *value == '=') ++value;
  uint64_t count = 0;
  for (const char* p = value; *p != '\0' && *p != ' ' && *p != '\t' && *p != '='; ++p) {
    if (*p < '0' || *p > '9') Fail(Msg::kTextureCountInvalid);
    count = count * 10 + static_cast<uint64_t>(*p - '0');
    // A count beyond 32 bits is no count; stopping here also keeps the sum from overflowing.
    if (count > INT32_MAX) Fail(Msg::kTextureCountInvalid);
  }
  return static_cast<int32_t>(count);
}

std::vector<TextureEntry> ReadTextureTable(InputFile& rsd, platform::FileSystem& files,
                                           DependencyLog* dependencies) {
  char line[kLineCapacity];
  int32_t textureCount = -1;
  while (textureCount == -1) {
    ReadDescriptionLine(rsd, line);
    textureCount = ParseTextureCount(line);
  }
  // The table grows one TEX line at a time, so a huge count in a short file costs nothing.
  std::vector<TextureEntry> textures;
  while (static_cast<int32_t>(textures.size()) < textureCount) {
    ReadDescriptionLine(rsd, line);
    // 0xFFFF in either half is the no-entry value, which a CLUT at Y 1023 from X 1008 on
    // also gives: such a line fills no slot, like a line that names no texture.
    std::optional<TextureEntry> entry = ReadTextureEntry(line, files, dependencies);
    if (entry && !entry->IsNoEntry()) textures.push_back(*entry);
  }
  return textures;
}

void ReadRsdDescription(RunContext& context, const std::string& name, ObjectSummary& summary) {
  platform::FileSystem& files = context.files;
  std::unique_ptr<InputFile> rsd = files.OpenInput(name);
  if (!rsd) Fail(Msg::kRsdCannotOpen, {name});
  if (context.dependencies) context.dependencies->Add(*rsd);

  // Every name inside the description is resolved in the description's own directory.
  std::optional<platform::SavedDirectory> saved;
  std::string directory = RsdDirectoryPart(name);
  if (!directory.empty()) {
    saved = files.SaveDirectory();
    if (!saved || !files.ChangeDirectory(directory)) Fail(Msg::kDirectoryWrong);
  }

  // The PLY, MAT and GRP lines, in this order; each search starts behind the line before.
  char line[kLineCapacity];
  static constexpr std::array<const char*, 3> kKeywords = {"PLY", "MAT", "GRP"};
  std::array<std::unique_ptr<InputFile>, 3> opened;
  for (size_t k = 0; k < kKeywords.size(); ++k) {
    const char* value = nullptr;
    while (value == nullptr) {
      ReadDescriptionLine(*rsd, line);
      value = FindKeywordValue(line, kKeywords[k]);
    }
    opened[k] = files.OpenInput(value);
    if (!opened[k]) Fail(Msg::kModelFileCannotOpen, {value, kKeywords[k]});
    if (context.dependencies) context.dependencies->Add(*opened[k]);
  }
  InputFile& ply = *opened[0];
  InputFile& mat = *opened[1];
  InputFile& grp = *opened[2];

  std::vector<TextureEntry> textures = ReadTextureTable(*rsd, files, context.dependencies);

  ModelCounts counts;
  ReadPlyCounts(ply, counts);
  counts.materialCount = ReadMaterialCount(mat);

  context.console.Print(Msg::kReadingVertex);
  summary.vertexBytes = WriteVectorSection(context, ply, *context.scratch[kVertScratch],
                                           counts.vertexCount, VectorKind::kVertex);
  context.console.Print(Msg::kReadingNormal);
  summary.normalBytes = WriteVectorSection(context, ply, *context.scratch[kNomlScratch],
                                           counts.normalCount, VectorKind::kNormal);
  context.console.Print(Msg::kReadingPrimitive);
  summary.primitiveBytes = BuildPrimitivePackets(context, mat, ply, counts, textures);
  if (context.options.groupMode == 1) {
    context.console.Print(Msg::kReadingGroup);
    summary.groupCount = ReadGroups(context, grp, counts.materialCount);
  }
  summary.vertexCount = counts.vertexCount;
  summary.normalCount = counts.normalCount;
  summary.primitiveCount = counts.materialCount;

  rsd.reset();
  for (std::unique_ptr<InputFile>& file : opened) file.reset();
  if (saved) files.RestoreDirectory(*saved);
}

}  // namespace tamrosk2

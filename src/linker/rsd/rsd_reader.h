// SPDX-License-Identifier: GPL-3.0-or-later
// One RSD model description and everything it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/records.h"
#include "linker/run/run_context.h"
#include "platform/file.h"

namespace tamrosk2 {

// Reads the description `name` (normalised: it holds ".rsd"), opens its PLY, MAT and GRP
// files and TIM images (each recorded in context.dependencies where the run keeps one),
// drives the converters over them and fills `summary`. While it reads,
// the working directory is the description's own directory (the part of the name up to the
// last backslash before ".rsd"); on return it is the one current on entry. Every fault ends
// the run with its message and leaves the directory as it was at the fault.
void ReadRsdDescription(RunContext& context, const std::string& name, ObjectSummary& summary);

// The directory of the description `name` (normalised): everything up to and including the
// last backslash in front of the first ".rsd"; empty where there is none. A forward slash does
// not count, so "models/car.rsd" has none. Cannot fail.
std::string RsdDirectoryPart(const std::string& name);

// Reads lines of the description up to its NTEX line, then one TEX line per texture (other
// lines in between are passed over); the n-th TEX line fills slot n - 1 whatever number its
// brackets hold; its TIM files are opened in `files`, each recorded in `dependencies` where
// one is given. A description that ends first ends the run with the RSD error message.
std::vector<TextureEntry> ReadTextureTable(platform::InputFile& rsd, platform::FileSystem& files,
                                           DependencyLog* dependencies = nullptr);

// The texture count of an NTEX line: -1 when the line holds no "NTEX", 0 for an empty value.
// A value that holds anything but digits, or exceeds 2147483647, ends the run with the
// texture count message.
int32_t ParseTextureCount(const char* line);

}  // namespace tamrosk2

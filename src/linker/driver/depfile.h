// SPDX-License-Identifier: GPL-3.0-or-later
// The dependency file of --depfile: one make rule whose targets are the TMD file and the side
// files and whose prerequisites are every file the run read, as make and ninja read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tamrosk2 {

// `path` escaped for a rule as make and ninja read it: a blank, '#' and ':' with a backslash
// before them, '$' as "$$". Nothing when the two cannot both read the name back: it is empty,
// holds a line feed, a carriage return or a tab, has a backslash right before a blank, '#' or
// ':', or ends in a backslash or a colon.
std::optional<std::string> EscapeForMake(std::string_view path);

// "target ...: prerequisite ..." with one prerequisite on each continued line. Nothing when a
// name cannot be expressed.
std::optional<std::string> DepfileText(const std::vector<std::string>& targets,
                                       const std::vector<std::string>& prerequisites);

// Writes `text` in `files` to a temporary file beside `path` and renames it to `path`, so that
// `path` is never half written. Returns false, leaving any earlier file of that name as it was and
// no temporary file behind, when that fails.
bool WriteDepfile(platform::FileSystem& files, const std::string& path, std::string_view text);

}  // namespace tamrosk2

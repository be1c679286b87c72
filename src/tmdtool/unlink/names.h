// SPDX-License-Identifier: GPL-3.0-or-later
// The names of an RSD set's files: numbered so that they sort, fit for the lines of an RSD
// file, and compared the way the linker's file names are.
#pragma once

#include <string>
#include <string_view>

#include "tmdtool/util/text_format.h"  // LowerAscii and BaseName, which the names go through

namespace tamrosk2::tmdtool {

// `index` with leading zeros to as many digits as `count` - 1 needs, two at least ("07").
// Never fails.
std::string NumberSuffix(size_t index, size_t count);

// Why `name` cannot stand in an RSD file's line and reach the linker unchanged, or an empty
// string when it can. Never fails.
std::string NameProblem(const std::string& name);

}  // namespace tamrosk2::tmdtool

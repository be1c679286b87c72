// SPDX-License-Identifier: GPL-3.0-or-later
// The names of an RSD set's files: numbered so that they sort, fit for the lines of an RSD
// file, and compared the way the linker's file names are.
#pragma once

#include <string>
#include <string_view>

namespace tamrosk2::tmdtool {

// `index` with leading zeros to as many digits as `count` - 1 needs, two at least ("07").
// Never fails.
std::string NumberSuffix(size_t index, size_t count);

// `text` with ASCII letters in lower case: names that differ only so are one name to the
// linker. Never fails.
std::string LowerAscii(std::string_view text);

// The part of `path` behind its last slash or backslash. Never fails.
std::string BaseName(const std::string& path);

// Why `name` cannot stand in an RSD file's line and reach the linker unchanged, or an empty
// string when it can. Never fails.
std::string NameProblem(const std::string& name);

}  // namespace tamrosk2::tmdtool

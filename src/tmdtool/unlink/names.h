// SPDX-License-Identifier: GPL-3.0-or-later
// The names of an RSD set's files: numbered so that they sort (format/rsd_text.h), fit for the
// lines of an RSD file, and compared the way the linker's file names are.
#pragma once

#include <string>
#include <string_view>

#include "format/rsd_text.h"           // NumberSuffix and SetSuffix, which number the names
#include "tmdtool/util/text_format.h"  // BaseName, which the names go through

namespace tamrosk2::tmdtool {

// Why `name` cannot stand in an RSD file's line and reach the linker unchanged, or an empty
// string when it can. Never fails.
std::string NameProblem(const std::string& name);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool dump: the whole file decoded, as text or as one JSON document (its schema is
// dump.schema.json beside this file), written as it goes.
//
// Objects made from one model share its vertices and normals, and an object may begin its
// section anywhere inside another's. Sections of one kind that overlap (at the same place of
// their 8-byte entries) make one list, shown once, with the first object that uses it; every
// object names the list and the entries of it that it uses. So the output and the memory
// stay in proportion to the file, however many objects share one list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {

enum class DumpFormat { kText, kJson };

// Writes the dump of `file`, named `name` in it, to `out`. Returns what could not be shown
// because it lies outside the file, one sentence each (the dump ends with them too). Never
// fails.
std::vector<std::string> WriteDump(const TmdFile& file, std::string_view name, DumpFormat format,
                                   OutputSink& out);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The files of an import, written under temporary names beside their final ones and renamed
// only when every one of them is complete, so that a failed run leaves no partial RSD set.
#pragma once

#include <vector>

#include "platform/file_system.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool::import {

using PlannedFile = FileToWrite;

// Writes every file through `files` as its path + platform::kTemporarySuffix (never through a
// symbolic link of that name), then renames them in the order given: put each RSD file last.
// Throws Failure (util/failure.h, status 2) naming the file that could not be created, written
// or renamed; the temporary files are deleted then.
void WriteOutputFiles(platform::FileSystem& files, const std::vector<PlannedFile>& planned);

}  // namespace tamrosk2::tmdtool::import

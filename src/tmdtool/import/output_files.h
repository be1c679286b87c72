// SPDX-License-Identifier: GPL-3.0-or-later
// The files of an import, written under temporary names beside their final ones and renamed
// only when every one of them is complete, so that a failed run leaves no partial RSD set.
#pragma once

#include <vector>

#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool::import {

using PlannedFile = FileToWrite;

// Writes every file as its path + ".tmp" (never through a symbolic link of that name), then
// renames them in the order given: put each RSD file last. Throws ImportError (status 2)
// naming the file that could not be created, written or renamed; the temporary files are
// deleted then.
void WriteOutputFiles(const std::vector<PlannedFile>& files);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the files of RSD sets into a directory without leaving part of a set behind.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/unlink/set_text.h"

namespace tamrosk2::tmdtool {

// Writes every file through `files` under its temporary name in `directory` (created when
// nothing of that name exists and its parent does), then renames them in order, so that the
// RSD files, which come last, appear only when everything they name is there. Throws Failure
// (util/failure.h, status 2) when the directory cannot be made or a file cannot be created,
// written or renamed; the temporary files, and a directory made here, are removed then.
void WriteSetFiles(platform::FileSystem& files, const std::string& directory,
                   const std::vector<SetFile>& setFiles);

}  // namespace tamrosk2::tmdtool

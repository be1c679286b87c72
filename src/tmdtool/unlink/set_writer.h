// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the files of RSD sets into a directory without leaving part of a set behind.
#pragma once

#include <string>
#include <vector>

#include "tmdtool/unlink/set_text.h"

namespace tamrosk2::tmdtool {

// Writes every file under a temporary name in `directory` (created when it is missing and its
// parent exists), then renames them in order, so that the RSD files, which come last, appear
// only when everything they name is there. Returns false with a sentence in `error` when a
// file cannot be created, written or renamed; the temporary files are removed then.
bool WriteSetFiles(const std::string& directory, const std::vector<SetFile>& files,
                   std::string& error);

}  // namespace tamrosk2::tmdtool

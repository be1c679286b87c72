// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/output_files.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Names both paths, the temporary one first, so that the message tells which file was complete and
// which name it could not take.
std::string CannotRename(const platform::AtomicWriteFault& fault) {
  return fault.temporary + ": cannot be renamed to " + fault.path;
}

}  // namespace

void WriteOutputFiles(platform::FileSystem& files, const std::vector<PlannedFile>& planned) {
  WriteFileSet(files, planned, CannotRename);
}

}  // namespace tamrosk2::tmdtool::import

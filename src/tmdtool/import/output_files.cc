// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/output_files.h"

#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// Hands the whole list to WriteFileSet with ".tmp" as the suffix and turns a reported fault into
// an ImportError of status 2. A rename fault leaves the switch, as its message names both paths.
void WriteOutputFiles(const std::vector<PlannedFile>& files) {
  FileSetFault fault;
  if (WriteFileSet(files, ".tmp", fault)) return;
  switch (fault.step) {
    case FileSetFault::Step::kCreate:
      throw ImportError(fault.temporary + ": cannot be created", 2);
    case FileSetFault::Step::kWrite:
      throw ImportError(fault.temporary + ": cannot be written", 2);
    case FileSetFault::Step::kRename:
      break;
  }
  throw ImportError(fault.temporary + ": cannot be renamed to " + fault.path, 2);
}

}  // namespace tamrosk2::tmdtool::import

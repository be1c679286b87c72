// SPDX-License-Identifier: GPL-3.0-or-later
// The TMD file and the side files, from the closed scratch files.
#pragma once

#include <span>

#include "format/records.h"
#include "linker/run/run_context.h"

namespace tamrosk2 {

// Writes the TMD file at context.options.outputPath and the requested side files from the
// scratch files of the working directory: one object per RSD file, or with group mode one per
// group (context.groupTotal objects). Ends the run when the TMD file cannot be created (before
// anything is written), when a scratch file cannot be opened or ends before the data that
// `summaries` promise, or when a group lists an index its RSD file has no packet for. A side
// file that cannot be created, or a failed write, does not stop the copying: everything is
// written as far as it can be, and after the final progress line the run ends naming the
// failed file (the TMD file first, then the -p file, then the -v/-n file).
void AssembleTmd(RunContext& context, std::span<const ObjectSummary> summaries);

}  // namespace tamrosk2

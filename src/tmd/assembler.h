// The TMD file and the side files, from the closed scratch files.
#pragma once

#include <span>

#include "common/records.h"
#include "common/run_context.h"

namespace tamrosk2 {

// Writes the TMD file at context.options.outputPath and the requested side files from the
// scratch files of the starting directory. Ends the run when the TMD file cannot be created.
void AssembleTmd(RunContext& context, std::span<const ObjectSummary> summaries);

}  // namespace tamrosk2

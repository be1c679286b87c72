#include "tmd/assembler.h"

namespace tamrosk2 {

// Placeholder until the assembler is built: no TMD file is written yet.
void AssembleTmd(RunContext&, std::span<const ObjectSummary>) {}

}  // namespace tamrosk2

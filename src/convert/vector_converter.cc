#include "convert/vector_converter.h"

namespace tamrosk2 {

// Placeholders until the converters are built: they read nothing and contribute empty
// sections.
void ReadPlyCounts(platform::InputFile&, ModelCounts& counts) {
  counts.vertexCount = 0;
  counts.normalCount = 0;
  counts.polygonCount = 0;
}

int32_t ReadMaterialCount(platform::InputFile&) { return 0; }

int32_t WriteVectorSection(RunContext&, platform::InputFile&, platform::OutputFile&, int32_t,
                           VectorKind) {
  return 0;
}

}  // namespace tamrosk2

#include "convert/group_reader.h"

namespace tamrosk2 {

// Placeholder until the group reader is built: no groups.
int32_t ReadGroups(RunContext&, platform::InputFile&, int32_t) { return 0; }

}  // namespace tamrosk2

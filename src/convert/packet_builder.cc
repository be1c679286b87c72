#include "convert/packet_builder.h"

namespace tamrosk2 {

// Placeholder until the packet builder is built: no packets.
int32_t BuildPrimitivePackets(RunContext&, platform::InputFile&, platform::InputFile&,
                              const ModelCounts&, std::span<const TextureEntry>) {
  return 0;
}

}  // namespace tamrosk2

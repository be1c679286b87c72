// The primitive packets of a run, held in memory and numbered across all RSD files, so that
// grouped output can copy them in whatever order the groups list them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file.h"

namespace tamrosk2 {

// Finding packet k by rescanning the primitive scratch file from its start makes grouped
// output quadratic, and reading it back from the file in list order would refill the file's
// read buffer for every backward step. A packet is at most 4 + 4 * 255 bytes, so holding
// them all costs memory in proportion to the number of packets.
class PacketTable {
 public:
  // Reads `count` packets from the start of `prim`, each a header word whose second byte
  // (ilen) counts the 32-bit body words behind it. A file that ends before the last of them
  // is complete ends the run with the file-ended message naming the file.
  void Load(platform::InputFile& prim, uint64_t count);

  // The number of packets loaded. Cannot fail.
  uint64_t size() const { return starts_.size() - 1; }

  // Packet k: its header word and its ilen body words. Cannot fail; k must be below size(),
  // which every index that passed ReadGroupList is.
  std::span<const uint8_t> SeekPacket(uint64_t k) const {
    return std::span<const uint8_t>(bytes_).subspan(starts_[k], starts_[k + 1] - starts_[k]);
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> starts_ = {0};  // packet k spans starts_[k] up to starts_[k + 1]
};

}  // namespace tamrosk2

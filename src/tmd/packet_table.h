// SPDX-License-Identifier: GPL-3.0-or-later
// Where each primitive packet of a run starts in the primitive scratch file, numbered across
// all RSD files, so that grouped output can copy the packets in whatever order the groups
// list them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file.h"

namespace tamrosk2 {

// Finding packet k by rescanning the primitive scratch file from its start makes grouped
// output quadratic; holding every packet in memory makes it grow with the model. The table
// keeps one offset per packet (8 bytes, against 12 to 44 bytes of packet) and reads each
// packet back from the file when it is copied: a packet that follows the one copied before
// is already in the file's read buffer, and a jump costs one small read.
class PacketTable {
 public:
  // Reads `count` packets from the start of `prim`, each a header word whose second byte
  // (ilen) counts the 32-bit body words behind it, and keeps `prim` for SeekPacket. A file
  // that ends before the last of them is complete ends the run with the file-ended message
  // naming the file.
  void Load(platform::InputFile& prim, uint64_t count);

  // The number of packets loaded. Cannot fail.
  uint64_t size() const { return starts_.size() - 1; }

  // The length in bytes of packet k. Cannot fail; k must be below size(), which every index
  // that passed ReadGroupList is.
  uint64_t PacketBytes(uint64_t k) const { return starts_[k + 1] - starts_[k]; }

  // Packet k, its header word and its ilen body words, read from the file; valid until the
  // next call. k must be below size(). A file that no longer gives the bytes it gave to Load
  // ends the run with the file-ended message naming it.
  std::span<const uint8_t> SeekPacket(uint64_t k);

 private:
  // The longest packet that a header can describe: the header and 255 body words.
  static constexpr size_t kLongestPacket = 4 + 4 * 255;

  platform::InputFile* prim_ = nullptr;
  std::vector<uint64_t> starts_ = {0};  // packet k spans starts_[k] up to starts_[k + 1]
  uint8_t packet_[kLongestPacket] = {};
};

}  // namespace tamrosk2

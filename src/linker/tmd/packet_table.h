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

  // Calls copy(bytes) with the bytes of packets first, first + 1, ... (`count` of them), a
  // block of whole packets at a time, read from the file; each block is valid until the next.
  // first + count must not exceed size(). A file that no longer gives the bytes it gave to
  // Load ends the run with the file-ended message naming it, once the packets before the
  // first one it cut short are copied.
  template <typename Copy>
  void CopyRun(uint64_t first, uint64_t count, Copy copy);

 private:
  // Reads the packets from `first` on that fit the block, at least one; returns how many
  // and sets `bytes` to their length. Ends the run as CopyRun says, after copy(...) of the
  // whole packets read.
  template <typename Copy>
  uint64_t ReadBlock(uint64_t first, uint64_t count, Copy& copy, size_t& bytes);
  size_t ReadBlockBytes(size_t bytes);
  [[noreturn]] void FailFileEnded() const;

  // The longest packet that a header can describe: the header and 255 body words.
  static constexpr size_t kLongestPacket = 4 + 4 * 255;
  // A block holds several packets, read with one call after a jump.
  static constexpr size_t kBlockBytes = 4 * kLongestPacket;

  platform::InputFile* prim_ = nullptr;
  std::vector<uint64_t> starts_ = {0};  // packet k spans starts_[k] up to starts_[k + 1]
  uint8_t block_[kBlockBytes] = {};
};

template <typename Copy>
void PacketTable::CopyRun(uint64_t first, uint64_t count, Copy copy) {
  if (count == 0) return;
  // Packets that follow the ones copied before are already there or in the file's read
  // buffer; a jump reads just the run (up to a buffer's worth), not a page or more.
  auto start = static_cast<int64_t>(starts_[first]);
  if (prim_->Position() != start &&
      !prim_->SeekToRead(start, static_cast<size_t>(starts_[first + count] - starts_[first]))) {
    FailFileEnded();
  }
  while (count > 0) {
    size_t bytes = 0;
    uint64_t packets = ReadBlock(first, count, copy, bytes);
    copy(std::span<const uint8_t>(block_, bytes));
    first += packets;
    count -= packets;
  }
}

template <typename Copy>
uint64_t PacketTable::ReadBlock(uint64_t first, uint64_t count, Copy& copy, size_t& bytes) {
  uint64_t packets = 1;
  while (packets < count && starts_[first + packets + 1] - starts_[first] <= kBlockBytes) {
    ++packets;
  }
  bytes = static_cast<size_t>(starts_[first + packets] - starts_[first]);
  size_t got = ReadBlockBytes(bytes);
  if (got == bytes) return packets;
  // The packets before the one cut short, as a read per packet would have copied them.
  uint64_t whole = 0;
  while (starts_[first + whole + 1] - starts_[first] <= got) ++whole;
  size_t wholeBytes = static_cast<size_t>(starts_[first + whole] - starts_[first]);
  if (wholeBytes > 0) copy(std::span<const uint8_t>(block_, wholeBytes));
  FailFileEnded();
}

}  // namespace tamrosk2

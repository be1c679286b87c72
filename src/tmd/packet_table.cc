// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmd/packet_table.h"

#include "common/buffered_read.h"
#include "common/fault.h"
#include "common/packet_layouts.h"
#include "common/tmd_format.h"

namespace tamrosk2 {
namespace {

// The packet header is olen, ilen, flag, mode: the body word count is its second byte.
constexpr size_t kIlenByte = 1;

}  // namespace

void PacketTable::Load(platform::InputFile& prim, uint64_t count) {
  prim_ = &prim;
  // Each packet read takes at least one header word from the file, so a count larger than
  // the file can hold stops at the file's end instead of growing the table.
  uint64_t offset = 0;
  for (uint64_t k = 0; k < count; ++k) {
    if (ReadBuffered(prim, packet_, kPacketHeaderBytes) != kPacketHeaderBytes) {
      Fail(Msg::kFileEnded, {prim.name()});
    }
    size_t bodyBytes = size_t{packet_[kIlenByte]} * kTmdWordBytes;
    if (ReadBuffered(prim, packet_ + kPacketHeaderBytes, bodyBytes) != bodyBytes) {
      Fail(Msg::kFileEnded, {prim.name()});
    }
    offset += kPacketHeaderBytes + bodyBytes;
    starts_.push_back(offset);
  }
}

std::span<const uint8_t> PacketTable::SeekPacket(uint64_t k) {
  size_t bytes = static_cast<size_t>(PacketBytes(k));
  // Packets in the order of the file cost no system call: the position is already there or
  // inside the read buffer.
  if (prim_->Position() != static_cast<int64_t>(starts_[k]) &&
      !prim_->Seek(static_cast<int64_t>(starts_[k]), platform::SeekFrom::kStart)) {
    Fail(Msg::kFileEnded, {prim_->name()});
  }
  if (ReadBuffered(*prim_, packet_, bytes) != bytes) Fail(Msg::kFileEnded, {prim_->name()});
  return std::span<const uint8_t>(packet_, bytes);
}

}  // namespace tamrosk2

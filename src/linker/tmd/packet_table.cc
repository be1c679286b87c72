// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/tmd/packet_table.h"

#include "format/packet_layouts.h"
#include "format/tmd_format.h"
#include "linker/run/fault.h"
#include "platform/buffered_read.h"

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
    if (ReadBuffered(prim, block_, kPacketHeaderBytes) != kPacketHeaderBytes) {
      Fail(Msg::kFileEnded, {prim.name()});
    }
    size_t bodyBytes = size_t{block_[kIlenByte]} * kTmdWordBytes;
    if (ReadBuffered(prim, block_ + kPacketHeaderBytes, bodyBytes) != bodyBytes) {
      Fail(Msg::kFileEnded, {prim.name()});
    }
    offset += kPacketHeaderBytes + bodyBytes;
    starts_.push_back(offset);
  }
}

size_t PacketTable::ReadBlockBytes(size_t bytes) { return ReadBuffered(*prim_, block_, bytes); }

void PacketTable::FailFileEnded() const { Fail(Msg::kFileEnded, {prim_->name()}); }

}  // namespace tamrosk2

#include "tmd/packet_table.h"

#include "common/fault.h"

namespace tamrosk2 {
namespace {

// The packet header is olen, ilen, flag, mode: the body word count is its second byte.
constexpr size_t kHeaderBytes = 4;
constexpr size_t kIlenByte = 1;

}  // namespace

void PacketTable::Load(platform::InputFile& prim, uint64_t count) {
  // Each packet read takes at least one header word from the file, so a count larger than
  // the file can hold stops at the file's end instead of growing the table.
  for (uint64_t k = 0; k < count; ++k) {
    size_t start = bytes_.size();
    bytes_.resize(start + kHeaderBytes);
    if (prim.Read(bytes_.data() + start, kHeaderBytes) != kHeaderBytes) {
      Fail(Msg::kFileEnded, {prim.name()});
    }
    size_t bodyBytes = size_t{bytes_[start + kIlenByte]} * 4;
    bytes_.resize(start + kHeaderBytes + bodyBytes);
    if (prim.Read(bytes_.data() + start + kHeaderBytes, bodyBytes) != bodyBytes) {
      Fail(Msg::kFileEnded, {prim.name()});
    }
    starts_.push_back(bytes_.size());
  }
}

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/tmd/tmd_writer.h"

#include <algorithm>
#include <vector>

#include "linker/run/fault.h"

namespace tamrosk2 {
namespace {

// Sections move through memory in blocks of this many bytes, a whole number of words, so
// that no word costs a call of its own while the console still shows every word.
constexpr size_t kCopyBlockBytes = 64 * 1024;

}  // namespace

void TmdWriter::WriteEntry(std::span<const uint8_t, kObjectEntryBytes> entry) {
  file_.Write(entry.data(), entry.size());
  written_ += kObjectEntryBytes;
  console_.ByteProgress(static_cast<int32_t>(written_), static_cast<int32_t>(total_));
}

void TmdWriter::WriteWords(std::span<const uint8_t> words, platform::OutputFile* side) {
  file_.Write(words.data(), words.size());
  if (side != nullptr) side->Write(words.data(), words.size());
  // One line per word, formatted as a run: bench/run --compare at scale 1 with a ByteProgress
  // call per word: 643.3 instead of 533.0 million instructions ungrouped (+21%), 703.9 instead
  // of 619.6 grouped.
  size_t count = words.size() / kTmdWordBytes;
  console_.ByteProgressRun(written_ + kTmdWordBytes, kTmdWordBytes, count,
                           static_cast<int32_t>(total_));
  written_ += static_cast<uint32_t>(count * kTmdWordBytes);
}

void TmdWriter::CopyWords(platform::InputFile& from, uint64_t words, platform::OutputFile* side) {
  std::vector<uint8_t> block(
      static_cast<size_t>(std::min<uint64_t>(words * kTmdWordBytes, kCopyBlockBytes)));
  uint64_t remaining = words * kTmdWordBytes;
  while (remaining > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, block.size()));
    size_t got = from.Read(block.data(), want);
    // A word cut off by the end of the file is not copied.
    WriteWords(std::span<const uint8_t>(block).first(got - got % kTmdWordBytes), side);
    if (got < want) Fail(Msg::kFileEnded, {from.name()});
    remaining -= want;
  }
}

}  // namespace tamrosk2

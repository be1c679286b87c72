// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/whole_files.h"

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

// Turns the messages the file helpers hand back into thrown Failures, so a caller either goes on
// with its bytes read or its output written, or leaves through an exception.
std::vector<uint8_t> ReadInputFile(const std::string& path, uint64_t maxBytes) {
  std::string messages;
  bool tooLarge = false;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, messages, maxBytes, &tooLarge);
  // tooLarge stays false unless the size limit was hit, so whatever else stops the read counts as
  // a usage or I/O error.
  if (!bytes) throw FailureFromMessages(tooLarge ? kExitFailedCheck : kExitUsageOrIo, messages);
  return std::move(*bytes);
}

void WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::string messages;
  if (!WriteFileAtomically(path, bytes, messages)) {
    throw FailureFromMessages(kExitUsageOrIo, messages);
  }
}

void WriteOutputFiles(std::span<const OutputBytes> outputs) {
  std::string messages;
  if (!WriteFilesAtomically(outputs, messages)) throw FailureFromMessages(kExitUsageOrIo, messages);
}

}  // namespace tamrosk2::tmdtool

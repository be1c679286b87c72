// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/file_io.h"

#include <memory>

#include "platform/file.h"

namespace tamrosk2::tmdtool {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& err,
                                                  uint64_t maxBytes, bool* tooLarge) {
  if (tooLarge != nullptr) *tooLarge = false;
  std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path);
  if (!file) {
    err += "tmdtool: " + path + ": cannot be opened\n";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  for (;;) {
    size_t got = file->Read(chunk, sizeof chunk);
    if (got > maxBytes - bytes.size()) {
      if (tooLarge != nullptr) *tooLarge = true;
      err += "tmdtool: " + path + ": larger than " + std::to_string(maxBytes) +
             " bytes, more than this command reads\n";
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  return bytes;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& err) {
  std::unique_ptr<platform::OutputFile> file = platform::OutputFile::CreateReplacing(path);
  if (!file) {
    err += "tmdtool: " + path + ": cannot be created\n";
    return false;
  }
  file->Write(bytes.data(), bytes.size());
  if (!file->Commit()) {
    err += "tmdtool: " + path + ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace tamrosk2::tmdtool

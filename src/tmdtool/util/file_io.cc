// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/file_io.h"

#include <memory>

namespace tamrosk2::tmdtool {

std::optional<std::vector<uint8_t>> ReadWholeFile(platform::FileSystem& files,
                                                  const std::string& path, std::string& err,
                                                  uint64_t maxBytes, bool* tooLarge) {
  if (tooLarge != nullptr) *tooLarge = false;
  std::unique_ptr<platform::InputFile> file = files.OpenInput(path);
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

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& err,
                                                  uint64_t maxBytes, bool* tooLarge) {
  return ReadWholeFile(platform::RealFiles(), path, err, maxBytes, tooLarge);
}

bool WriteOutputs(platform::FileSystem& files, std::span<const platform::AtomicFile> outputs,
                  std::string& err) {
  platform::AtomicWriteFault fault;
  if (platform::WriteAtomically(files, outputs, fault)) return true;
  // A file that could not take its name (a directory has it) was not created either.
  bool written = fault.step == platform::AtomicWriteFault::Step::kWrite;
  err += "tmdtool: " + fault.path + (written ? ": cannot be written\n" : ": cannot be created\n");
  return false;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& err) {
  const OutputBytes outputs[] = {
      {path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())}};
  return WriteFilesAtomically(outputs, err);
}

bool WriteFilesAtomically(std::span<const OutputBytes> outputs, std::string& err) {
  std::vector<platform::AtomicFile> set;
  set.reserve(outputs.size());
  for (const OutputBytes& output : outputs) {
    set.push_back({output.path, [&output](const TextSink& sink) { sink(output.bytes); }});
  }
  return WriteOutputs(platform::RealFiles(), set, err);
}

bool WriteFileSet(const std::vector<FileToWrite>& files, std::string_view, FileSetFault& fault) {
  return platform::WriteAtomically(platform::RealFiles(), files, fault);
}

MadeDirectories::~MadeDirectories() {
  if (keep) return;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    platform::RealFiles().RemoveDirectory(*name);
  }
}

}  // namespace tamrosk2::tmdtool

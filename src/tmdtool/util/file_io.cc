// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/util/file_io.h"

#include <memory>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

std::vector<uint8_t> ReadRest(platform::InputFile& file, uint64_t maxBytes) {
  std::vector<uint8_t> bytes;
  // The bytes a file tells it holds are taken at once: an 80 MiB model read without growing.
  int64_t left = file.Size() - file.Position();
  // The size is only a hint for the reservation: a file with a negative size, or with more left
  // than the limit, gets none, and the loop goes by the bytes that come.
  if (file.Size() >= 0 && left > 0 && uint64_t(left) <= maxBytes) bytes.reserve(size_t(left));
  uint8_t chunk[64 * 1024];
  for (;;) {
    size_t got = file.Read(chunk, sizeof chunk);
    // The bytes held never exceed `maxBytes` here, so the difference cannot wrap. With a limit of
    // 100000, a first chunk of 65536 leaves room for 34464, and a second of 34465 throws before it
    // is stored.
    if (got > maxBytes - bytes.size()) {
      throw Failure{kExitFailedCheck, file.name() + ": larger than " + std::to_string(maxBytes) +
                                          " bytes, more than this command reads"};
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A chunk that is not full counts as the end, so a file of exactly 65536 bytes takes a second
    // Read that gives 0.
    if (got < sizeof chunk) return bytes;
  }
}

std::vector<uint8_t> ReadInputFile(platform::FileSystem& files, const std::string& path,
                                   uint64_t maxBytes) {
  std::unique_ptr<platform::InputFile> file = files.OpenInput(path);
  if (!file) throw Failure{kExitUsageOrIo, path + ": cannot be opened"};
  return ReadRest(*file, maxBytes);
}

void WriteOutputs(platform::FileSystem& files, std::span<const platform::AtomicFile> outputs) {
  platform::AtomicWriteFault fault;
  if (platform::WriteAtomically(files, outputs, fault)) return;
  // A file that could not take its name (a directory has it) was not created either.
  bool written = fault.step == platform::AtomicWriteFault::Step::kWrite;
  throw Failure{kExitUsageOrIo,
                fault.path + (written ? ": cannot be written" : ": cannot be created")};
}

void WriteOutputFiles(platform::FileSystem& files, std::span<const OutputBytes> outputs) {
  std::vector<platform::AtomicFile> set;
  set.reserve(outputs.size());
  for (const OutputBytes& output : outputs) {
    // The lambda refers to the caller's element, so the bytes must stay in place until
    // WriteOutputs returns.
    set.push_back({output.path, [&output](const TextSink& sink) { sink(output.bytes); }});
  }
  WriteOutputs(files, set);
}

void WriteOutputFile(platform::FileSystem& files, const std::string& path,
                     std::span<const uint8_t> bytes) {
  const OutputBytes outputs[] = {
      {path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())}};
  WriteOutputFiles(files, outputs);
}

void WriteFileSet(platform::FileSystem& files, std::span<const FileToWrite> set,
                  RenameSentence cannotRename) {
  platform::AtomicWriteFault fault;
  if (platform::WriteAtomically(files, set, fault)) return;
  switch (fault.step) {
    case platform::AtomicWriteFault::Step::kCreate:
      throw Failure{kExitUsageOrIo, fault.temporary + ": cannot be created"};
    case platform::AtomicWriteFault::Step::kWrite:
      throw Failure{kExitUsageOrIo, fault.temporary + ": cannot be written"};
    case platform::AtomicWriteFault::Step::kRename:
      break;
  }
  // Only a failed rename gets here; the other steps have thrown with the temporary name.
  throw Failure{kExitUsageOrIo, cannotRename(fault)};
}

MadeDirectories::~MadeDirectories() {
  if (keep) return;
  // Backwards, because a directory must be empty to go: with "out" and then "out/a" made, "out/a"
  // has to go first.
  for (auto name = names.rbegin(); name != names.rend(); ++name) files.RemoveDirectory(*name);
}

}  // namespace tamrosk2::tmdtool

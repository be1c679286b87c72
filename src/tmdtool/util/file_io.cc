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
    // The limit is tested before the chunk is added, so bytes.size() never exceeds maxBytes and
    // the subtraction cannot wrap, whereas a sum could with the default limit. With maxBytes
    // 100000, a full first chunk of 65536 leaves room for 34464 more; a file of exactly maxBytes
    // is accepted.
    if (got > maxBytes - bytes.size()) {
      if (tooLarge != nullptr) *tooLarge = true;
      err += "tmdtool: " + path + ": larger than " + std::to_string(maxBytes) +
             " bytes, more than this command reads\n";
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A short read counts as the end. A file of exactly 65536 bytes therefore takes a second read,
    // which gets 0 bytes.
    if (got < sizeof chunk) break;
  }
  return bytes;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& err) {
  const OutputBytes outputs[] = {
      {path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())}};
  return WriteFilesAtomically(outputs, err);
}

// Works in three passes over all outputs: create and write, close, commit. No output is committed
// until every one has closed successfully.
bool WriteFilesAtomically(std::span<const OutputBytes> outputs, std::string& err) {
  std::vector<std::unique_ptr<platform::OutputFile>> files;
  files.reserve(outputs.size());
  for (const OutputBytes& output : outputs) {
    files.push_back(platform::OutputFile::CreateReplacing(output.path));
    if (!files.back()) {
      err += "tmdtool: " + output.path + ": cannot be created\n";
      return false;
    }
    // The outcome of writing is judged by Close in the next loop.
    files.back()->Write(output.bytes.data(), output.bytes.size());
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i]->Close()) {
      err += "tmdtool: " + outputs[i].path + ": cannot be written\n";
      return false;
    }
  }
  bool committed = true;
  for (size_t i = 0; i < files.size(); ++i) {
    // A failed commit does not end the loop: the later files are still committed, and each failure
    // adds its own line.
    if (!files[i]->Commit()) {
      err += "tmdtool: " + outputs[i].path + ": cannot be written\n";
      committed = false;
    }
  }
  return committed;
}

namespace {

// Deletes the temporary files [from, to) however the writing ends.
struct TemporaryFiles {
  // Held by reference, so the vector must outlive this object and keep its order.
  const std::vector<std::string>& names;
  size_t from = 0, to = 0;
  ~TemporaryFiles() {
    for (; from < to; ++from) platform::DeleteFile(names[from]);
  }
};

}  // namespace

bool WriteFileSet(const std::vector<FileToWrite>& files, std::string_view temporarySuffix,
                  FileSetFault& fault) {
  // Every name is made before the first file exists.
  std::vector<std::string> temporaries;
  temporaries.reserve(files.size());
  for (const FileToWrite& file : files) {
    temporaries.push_back(file.path + std::string(temporarySuffix));
  }
  // Declared after `temporaries`, so it is destroyed first, while the names it deletes still
  // exist.
  TemporaryFiles written{temporaries};
  auto stop = [&](FileSetFault::Step step, size_t i) {
    fault.step = step;
    fault.temporary = temporaries[i];
    fault.path = files[i].path;
    return false;
  };
  for (size_t i = 0; i < files.size(); ++i) {
    std::unique_ptr<platform::OutputFile> file =
        platform::OutputFile::CreateScratch(temporaries[i]);
    if (!file) return stop(FileSetFault::Step::kCreate, i);
    // Counted only once created, so a name that could not be created is not deleted, but before
    // the contents are written, so a throw from the callback still removes the file.
    written.to = i + 1;
    files[i].write([&](std::string_view text) { file->Write(text.data(), text.size()); });
    if (!file->Close()) return stop(FileSetFault::Step::kWrite, i);
  }
  // The cursor passes a file only after its rename. If the second of three renames fails, the
  // first file stays under its final name and temporaries 1 and 2 are deleted; after full success
  // the range is empty.
  for (; written.from < files.size(); ++written.from) {
    if (!platform::RenameFile(temporaries[written.from], files[written.from].path)) {
      return stop(FileSetFault::Step::kRename, written.from);
    }
  }
  return true;
}

MadeDirectories::~MadeDirectories() {
  if (keep) return;
  // A directory made inside an earlier one has to go first, since its parent can be removed only
  // when empty.
  for (auto name = names.rbegin(); name != names.rend(); ++name) platform::RemoveDirectory(*name);
}

}  // namespace tamrosk2::tmdtool

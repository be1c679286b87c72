// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files in and out, for the commands: reads with a size limit, and writes that never
// leave a partial file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrosk2::tmdtool {

// The bytes of the file. Returns nullopt with one line in `err` ("tmdtool: NAME: cannot be
// opened\n", or "tmdtool: NAME: larger than N bytes, more than this command reads\n" once more
// than `maxBytes` have come, so that a huge file is never held whole; `tooLarge` then tells
// the second case from the first).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& err,
                                                  uint64_t maxBytes = UINT64_MAX,
                                                  bool* tooLarge = nullptr);

// Writes the bytes under a temporary name beside `path` and gives the file that name once
// every byte is written and the file closed (platform::OutputFile::CreateReplacing); a device
// or a pipe is written in place. Returns false with one line in `err` ("tmdtool: NAME: cannot
// be created\n" or "...: cannot be written\n"), leaving no temporary file and `path` as it
// was.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& err);

// One file of a result that WriteFilesAtomically writes.
struct OutputBytes {
  const std::string& path;
  std::string_view bytes;
};

// The files of one result, written together as WriteFileAtomically writes one: each under a
// temporary name until all of them are written, so that a failed write or a lack of memory
// leaves none of them, not even in part. Returns false with a line in `err` for the file that
// could not be created, or for each one that could not be written.
bool WriteFilesAtomically(std::span<const OutputBytes> outputs, std::string& err);

// Takes text in pieces, in order.
using TextSink = std::function<void(std::string_view)>;

// One file of a set that WriteFileSet writes.
struct FileToWrite {
  std::string path;                            // the final name
  std::function<void(const TextSink&)> write;  // writes the contents
};

// Where WriteFileSet stopped: the file whose temporary could not be created or written, or
// could not be renamed to its final name.
struct FileSetFault {
  enum class Step { kCreate, kWrite, kRename };
  Step step = Step::kCreate;
  std::string temporary;  // the file's path + the temporary suffix
  std::string path;       // its final name
};

// Writes every file as its path + `temporarySuffix` (never through a symbolic link of that
// name), then renames them in the order given, so that a file put last (an RSD file) appears
// only when everything before it is there. Every temporary name is made before the first file
// exists, and the temporary files not yet renamed are deleted however this ends, a throw
// included: deleting takes no memory. What was renamed stays. Returns false with `fault` set
// when a file cannot be created, written or renamed.
bool WriteFileSet(const std::vector<FileToWrite>& files, std::string_view temporarySuffix,
                  FileSetFault& fault);

// The directories made for some output, removed again (the last made first) when the output
// does not complete, so that a failed run leaves nothing behind: set `keep` once it has.
// Removing takes no memory, and a directory that holds anything stays.
struct MadeDirectories {
  MadeDirectories() = default;
  MadeDirectories(const MadeDirectories&) = delete;
  MadeDirectories& operator=(const MadeDirectories&) = delete;
  ~MadeDirectories();

  std::vector<std::string> names;  // in the order they were made
  bool keep = false;
};

}  // namespace tamrosk2::tmdtool

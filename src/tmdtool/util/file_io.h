// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files in and out, for the commands, through the file-system seam: reads with a size
// limit, and writes that never leave a partial file behind, all of them through the platform's
// one atomic writer (platform::WriteAtomically, every file under NAME.tmdtool-tmp until it is
// complete). The forms without a file system reach the real one; the commands move to the
// forms that take one as they are converted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/file_system.h"

namespace tamrosk2::tmdtool {

// The bytes of the file, opened in `files`. Returns nullopt with one line in `err` ("tmdtool:
// NAME: cannot be opened\n", or "tmdtool: NAME: larger than N bytes, more than this command
// reads\n" once more than `maxBytes` have come, so that a huge file is never held whole;
// `tooLarge` then tells the second case from the first).
std::optional<std::vector<uint8_t>> ReadWholeFile(platform::FileSystem& files,
                                                  const std::string& path, std::string& err,
                                                  uint64_t maxBytes, bool* tooLarge);
// The same on the real file system.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& err,
                                                  uint64_t maxBytes = UINT64_MAX,
                                                  bool* tooLarge = nullptr);

// Writes the files of `outputs` through `files` as platform::WriteAtomically writes them.
// Returns false with one line in `err` for the file that failed ("tmdtool: NAME: cannot be
// written\n" when a write or the close failed, else "...: cannot be created\n": a directory
// of that name, for one), leaving no temporary file and that file as it was.
bool WriteOutputs(platform::FileSystem& files, std::span<const platform::AtomicFile> outputs,
                  std::string& err);

// Writes the bytes to `path` as WriteOutputs writes one file, on the real file system.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& err);

// One file of a result that WriteFilesAtomically writes.
struct OutputBytes {
  const std::string& path;
  std::string_view bytes;
};

// The files of one result, written together as WriteOutputs writes them, on the real file
// system: a failed write or a lack of memory leaves none of them, not even in part.
bool WriteFilesAtomically(std::span<const OutputBytes> outputs, std::string& err);

// Takes text in pieces, in order.
using TextSink = platform::ByteSink;

// One file of a set that WriteFileSet writes: its final name, and what writes its contents.
using FileToWrite = platform::AtomicFile;

// Where WriteFileSet stopped: the file whose temporary could not be created or written, or
// could not be renamed to its final name.
using FileSetFault = platform::AtomicWriteFault;

// Writes the set with platform::WriteAtomically on the real file system, renaming the files in
// the order given. `temporarySuffix` is not used: every file is written as its path and
// platform::kTemporarySuffix. Returns false with `fault` set when a file cannot be created,
// written or renamed.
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files in and out, for the commands, through the file-system seam: reads with a size
// limit, and writes that never leave a partial file behind, all of them through the platform's
// one atomic writer (platform::WriteAtomically, every file under NAME.tmdtool-tmp until it is
// complete). Each throws Failure (util/failure.h) when it cannot do its work.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/file_system.h"

namespace tamrosk2::tmdtool {

// The bytes of `file` from its read position on. Throws Failure (status 1) once more than
// `maxBytes` have come ("NAME: larger than N bytes, more than this command reads", NAME as
// the file was opened), so that a huge file is never held whole.
std::vector<uint8_t> ReadRest(platform::InputFile& file, uint64_t maxBytes = UINT64_MAX);

// The bytes of the file, opened in `files` (ReadRest). Throws Failure: status 2 for a file
// that cannot be opened ("NAME: cannot be opened"), 1 for one of more than `maxBytes`.
std::vector<uint8_t> ReadInputFile(platform::FileSystem& files, const std::string& path,
                                   uint64_t maxBytes = UINT64_MAX);

// Writes the files of `outputs` through `files` as platform::WriteAtomically writes them.
// Throws Failure (status 2) for the file that failed ("NAME: cannot be written" when a write
// or the close failed, else "NAME: cannot be created": a directory of that name, for one),
// leaving no temporary file and that file as it was.
void WriteOutputs(platform::FileSystem& files, std::span<const platform::AtomicFile> outputs);

// One file of a result that WriteOutputFiles writes.
struct OutputBytes {
  const std::string& path;
  std::string_view bytes;
};

// The files of one result, written together as WriteOutputs writes them: a failed write or a
// lack of memory leaves none of them, not even in part. Throws WriteOutputs' Failure.
void WriteOutputFiles(platform::FileSystem& files, std::span<const OutputBytes> outputs);

// Writes the bytes to `path` as WriteOutputs writes one file. Throws WriteOutputs' Failure.
void WriteOutputFile(platform::FileSystem& files, const std::string& path,
                     std::span<const uint8_t> bytes);

// Takes text in pieces, in order.
using TextSink = platform::ByteSink;

// One file of a set that WriteFileSet writes: its final name, and what writes its contents.
using FileToWrite = platform::AtomicFile;

// The sentence for a file of a set that could not be renamed to its name.
using RenameSentence = std::string (*)(const platform::AtomicWriteFault& fault);

// Writes the set through `files` as platform::WriteAtomically writes it, renaming the files in
// the order given (put each RSD file last). Throws Failure (status 2) naming the temporary
// file that could not be created or written ("NAME.tmdtool-tmp: cannot be written"), or with
// the sentence `cannotRename` gives for the one that could not be renamed; the temporary
// files are deleted then, and what was renamed stays.
void WriteFileSet(platform::FileSystem& files, std::span<const FileToWrite> set,
                  RenameSentence cannotRename);

// The directories made in `files` for some output, removed again (the last made first) when
// the output does not complete, so that a failed run leaves nothing behind: set `keep` once
// it has. Removing takes no memory, and a directory that holds anything stays.
struct MadeDirectories {
  explicit MadeDirectories(platform::FileSystem& in) : files(in) {}
  MadeDirectories(const MadeDirectories&) = delete;
  MadeDirectories& operator=(const MadeDirectories&) = delete;
  ~MadeDirectories();

  platform::FileSystem& files;
  std::vector<std::string> names;  // in the order they were made
  bool keep = false;
};

}  // namespace tamrosk2::tmdtool

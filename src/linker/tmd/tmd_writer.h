// SPDX-License-Identifier: GPL-3.0-or-later
// The TMD file being written, with the count of bytes written so far and the progress line
// that shows it against the finished file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/tmd_format.h"
#include "linker/run/console.h"
#include "platform/file.h"

namespace tamrosk2 {

class TmdWriter {
 public:
  // `written` counts what is already in the file (the 12-byte header); `total` is the size of
  // the finished file. Both are shown as 32-bit numbers. Cannot fail.
  TmdWriter(Console& console, platform::OutputFile& file, uint32_t written, uint32_t total)
      : console_(console), file_(file), written_(written), total_(total) {}

  // Writes one object table entry and shows one progress line. A failed write is remembered
  // by the file (OutputFile::Close reports it); the count goes on as if it had succeeded.
  void WriteEntry(std::span<const uint8_t, kObjectEntryBytes> entry);

  // Writes whole 32-bit words (the size is a multiple of 4) to the TMD file and, when `side`
  // is given, to that side file too, with one progress line per word. Failed writes are
  // remembered by the files, as above.
  void WriteWords(std::span<const uint8_t> words, platform::OutputFile* side);

  // Copies `words` words from the read position of `from` as WriteWords does. A file that
  // ends first ends the run with the file-ended message naming it, after the words it held.
  void CopyWords(platform::InputFile& from, uint64_t words, platform::OutputFile* side);

 private:
  Console& console_;
  platform::OutputFile& file_;
  uint32_t written_;
  uint32_t total_;
};

}  // namespace tamrosk2

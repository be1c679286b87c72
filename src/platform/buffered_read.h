// SPDX-License-Identifier: GPL-3.0-or-later
// Small reads of records, packets and words from an input file, taken straight from the
// file's shared read buffer when it holds them.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/file.h"

namespace tamrosk2 {

// Reads up to `size` bytes as file.Read does and returns how many were read (fewer only at
// the end of the file or on a failed read). When the buffer already holds them they are
// copied from it without a call into the file: the scratch files are read back a record or a
// word at a time, seven hundred thousand reads in a grouped link at the benchmark's scale 1.
// bench/run --compare at scale 1 with file.Read for every read: 531.9 instead of 527.0 million
// instructions ungrouped, 619.8 instead of 590.7 grouped (+5%).
inline size_t ReadBuffered(platform::InputFile& file, void* destination, size_t size) {
  if (size != 0 && size <= file.BufferedSize()) {
    std::memcpy(destination, file.BufferedData(), size);
    file.Skip(size);
    return size;
  }
  return file.Read(destination, size);
}

}  // namespace tamrosk2

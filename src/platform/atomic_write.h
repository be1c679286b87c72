// SPDX-License-Identifier: GPL-3.0-or-later
// Files that appear whole or not at all: the one way tmdtool writes a file. Each file of a set
// is written under a temporary name beside its own and takes its own name only when every file
// of the set is written and closed, so that a fault, a failed write or a lack of memory never
// leaves a partial file, and an older file of that name stays as it was until then.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tamrosk2::platform {

// The temporary name of a file is its name and this suffix ("out.png.tmdtool-tmp"), the name
// that tmdtool's manual tells.
inline constexpr std::string_view kTemporarySuffix = ".tmdtool-tmp";

// Takes the bytes of one file in pieces, in order.
using ByteSink = std::function<void(std::string_view)>;

// One file of a set that WriteAtomically writes.
struct AtomicFile {
  std::string path;                            // its name
  std::function<void(const ByteSink&)> write;  // hands its bytes to the sink; may throw
};

// Where WriteAtomically stopped: the file that could not be created, written (a write or its
// close failed) or renamed to its name.
struct AtomicWriteFault {
  enum class Step { kCreate, kWrite, kRename };
  Step step = Step::kCreate;
  size_t index = 0;       // the file's place in the set
  std::string temporary;  // the name it was written under (its own one when written in place)
  std::string path;       // its name
};

// Writes every file of `set` through `files` under its temporary name, created anew and never
// through a symbolic link of that name, then renames them in the order given, so that a file
// put last (an RSD file) appears only when every one before it is there; a directory of that
// name stays one, as its renaming fails. A name that stands for a device, a pipe or a symbolic
// link (/dev/stdout) is written in place, as it is, and not renamed. Every temporary name is
// made before the first file exists, and the temporary files not yet renamed are deleted
// however this ends, a throw included (deleting takes no memory); what was renamed stays.
// Returns false with `fault` set for the first file that could not be created, written or
// renamed.
bool WriteAtomically(FileSystem& files, std::span<const AtomicFile> set, AtomicWriteFault& fault);

}  // namespace tamrosk2::platform

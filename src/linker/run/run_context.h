// SPDX-License-Identifier: GPL-3.0-or-later
// What the parts of one run share: the options, the console, the file system and the run-wide
// scratch files. Handed to every operation that needs it instead of living in globals.
#pragma once

#include <array>
#include <cstdint>

#include "linker/run/console.h"
#include "linker/run/dependency_log.h"
#include "linker/run/run_records.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace tamrosk2 {

struct RunContext {
  const RunOptions& options;
  Console& console;
  // Every file of the run is opened, created, deleted and locked through it: main hands down
  // the real one, tests one held in memory.
  platform::FileSystem& files;
  // "~prim.tmp", "~vert.tmp", "~noml.tmp", "~grp.tmp", in ScratchIndex order; open for writing
  // during the reading phase.
  std::array<platform::OutputFile*, 4> scratch{};
  // Groups read from all GRP files of the run so far.
  int32_t groupTotal = 0;
  // Every input file opened is recorded here when the run writes a dependency file.
  DependencyLog* dependencies = nullptr;
};

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the linker, from the banner to the exit status.
#pragma once

#include <string>
#include <vector>

#include "linker/run/console.h"
#include "platform/file_system.h"

namespace tamrosk2 {

// Runs the linker on `args` (without the program name) in the current working directory and
// returns the exit status: 0 after a complete run, 1 after the usage text or a fault, whose
// message is then the last thing printed but for a hint line on a terminal. With --quiet the
// message is all it prints. The scratch files of a faulty run stay behind. Every file is
// reached through `files`.
int Run(const std::vector<std::string>& args, Console& console, platform::FileSystem& files);

// Ends a run that has run out of memory, wherever that happened: prints the memory message
// after everything printed so far, taking no memory for it, and returns the exit status 1.
// Open output files are flushed and closed as they go out of scope on the way here; nothing
// on the way deletes a file, so the scratch files stay behind as after any fault.
int EndOutOfMemory(Console& console);

}  // namespace tamrosk2

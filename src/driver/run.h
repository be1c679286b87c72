// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the linker, from the banner to the exit status.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"

namespace tamrosk2 {

// Runs the linker on `args` (without the program name) in the current working directory and
// returns the exit status: 0 after a complete run, 1 after the usage text or a fault, whose
// message is then the last thing printed. The scratch files of a faulty run stay behind.
int Run(const std::vector<std::string>& args, Console& console);

}  // namespace tamrosk2

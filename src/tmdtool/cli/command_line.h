// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool's command line: the command named first (commands.h), then its files and options,
// read by CLI11. Options take their value as the next argument or after '='; "--" makes every
// argument after it a file.
#pragma once

#include <string>
#include <vector>

#include "tmdtool/cli/commands.h"

namespace tamrosk2::tmdtool {

struct CommandLine {
  const Command* command = nullptr;  // null: nothing to run, only `text` to print
  CommandOptions options;
  std::string text;  // --help or --version
};

// Reads the arguments after the program name. Throws Failure (status 2) for a command line
// that does not make sense, with one sentence that names the wrong word and the --help that
// tells what would do, and std::bad_alloc when memory runs out.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the texture commands (tim, png, vram), parsed and run.
#pragma once

#include <string>
#include <vector>

#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {

// True when `command` is "tim", "png" or "vram". Never fails.
bool IsTextureCommand(const std::string& command);

// Parses the arguments after the program name (the command first) and runs the command.
// Returns its exit status; a command line that does not make sense gives a one-line reason and
// the usage text on `err`, status 2.
int RunTextureCommand(const std::vector<std::string>& args, OutputSink& out, std::string& err);

}  // namespace tamrosk2::tmdtool

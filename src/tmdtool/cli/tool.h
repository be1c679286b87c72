// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of tmdtool, run on files: results on `out` as they are made, messages on
// `err`, both plain English; main writes them to standard output and standard error.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/util/exit_status.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {

// Runs the command that `args` (the arguments after the program name) names, every file it
// reads or writes and every directory it makes or removes going through `files`. Returns the
// exit status: 0 success, 1 a file that fails a check (or a model that cannot be imported), 2
// a usage or I/O error. A command that fails ends with a Failure (util/failure.h), caught here
// and printed on `err` after kMessagePrefix, the one place that adds it. Throws
// std::bad_alloc when memory runs out; no output file is left then, as files are only ever
// written whole.
int RunTool(const std::vector<std::string>& args, platform::FileSystem& files, OutputSink& out,
            std::string& err);

}  // namespace tamrosk2::tmdtool

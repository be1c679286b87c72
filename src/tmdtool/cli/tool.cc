// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/tool.h"

#include "tmdtool/cli/command_line.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

// Parses the arguments and runs the command they name, or writes the parser's own text when they
// name none. A Failure from either step ends here as message lines and an exit status.
int RunTool(const std::vector<std::string>& args, platform::FileSystem& files, OutputSink& out,
            std::string& err) {
  try {
    CommandLine line = ParseCommandLine(args);
    if (line.command == nullptr) {
      out.Write(line.text);
      return kExitSuccess;
    }
    return line.command->run(line.options, files, out, err);
  } catch (const Failure& failure) {
    err += MessageLines(failure.sentence);
    return failure.exitStatus;
  }
}

}  // namespace tamrosk2::tmdtool

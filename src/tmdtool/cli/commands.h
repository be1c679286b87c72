// SPDX-License-Identifier: GPL-3.0-or-later
// The table of tmdtool's commands: for each its name, what it takes and does, its options,
// and the function that runs it. The command line, the list of commands and every command's
// --help are made from it; a new command is one more row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "tmdtool/cli/command_options.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {

struct Command {
  std::string_view name;
  // What follows "tmdtool NAME" in its usage: the files, then the options; a '\n' where the
  // line is cut.
  std::string_view usage;
  std::string_view summary;  // what it does, a line or two
  size_t leastFiles, mostFiles;
  std::string_view fileCount;  // "one file", as a usage error says how many it takes
  // Declares its options; null for none.
  void (*declare)(CLI::App& app, CommandOptions& options);
  // Moves the files (as many as it takes) into its options. Throws Failure (status 2) for
  // files that do not do, such as an output of a kind it cannot write.
  void (*take)(CommandOptions& options);
  // Runs it on the files of `files` (see tmd_commands.h, texture_commands.h and
  // import/import.h). Returns the exit status; throws Failure when it cannot do its work.
  int (*run)(const CommandOptions& options, platform::FileSystem& files, OutputSink& out,
             std::string& err);
};

// The command of that name, or null. Never fails.
const Command* FindCommand(std::string_view name);

// `before`, then "tmdtool NAME USAGE" with its continued lines lined up after the name, and a
// newline. Throws std::bad_alloc when memory runs out.
std::string UsageLines(const Command& command, std::string_view before);

// What `tmdtool --help` prints: every command's usage and summary, and the exit statuses.
// Throws std::bad_alloc when memory runs out.
std::string ListOfCommands();

// What `tmdtool --version` prints. Throws std::bad_alloc when memory runs out.
std::string VersionText();

}  // namespace tamrosk2::tmdtool

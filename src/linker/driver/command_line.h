// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: options, RSD names and the usage text.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "linker/run/messages.h"
#include "linker/run/run_records.h"
#include "platform/file_system.h"

namespace tamrosk2 {

// What the command line asks for: a link, the usage text (exit status 1) for a command line
// that is wrong, or (GNU conventions) the usage text or the banner alone, each with exit
// status 0.
enum class Request { kLink, kUsage, kHelp, kVersion };

struct CommandLine {
  Request request = Request::kLink;
  RunOptions options;
  std::vector<std::string> rsdNames;  // as typed, in command-line order
  // For kUsage: the hint line that says what was wrong, and the argument it names (empty where
  // it names none).
  Msg usageHint = Msg::kHintNoArguments;
  std::string wrongArgument;
};

// Scans the arguments (without the program name). Options count only as whole arguments and
// before the first RSD name; an option that takes a name takes the next argument, whatever it
// is. The first --help or --version met ends the scan with that request. No arguments, an
// unknown option, an option without its name or no RSD name give kUsage, with the hint of the
// first of them met. Cannot fail.
CommandLine ScanOptions(const std::vector<std::string>& args);

// Completes an RSD name in place: ".rsd" is appended unless ".rsd" or ".RSD" occurs in it, then
// every ASCII capital letter is lowercased (bytes of double-byte characters included).
void NormaliseRsdName(std::string& name);

// The 15 usage lines, in order.
std::span<const Msg> UsageLines();

// Ends the run with the 15 usage lines, their hint line the one that says what was wrong with
// `commandLine` (a kUsage request).
[[noreturn]] void FailWithUsage(const CommandLine& commandLine);

// Checks the output, side-file and dependency-file paths before any file is created: each
// must fit its 512-byte buffer, no side file may be the TMD file itself, the dependency file
// neither the TMD file nor a side file, and no output may be one of the scratch files of
// `startDirectory`; existing files are looked up in `files`. Ends the run with the matching
// message otherwise.
void CheckOutputPaths(const RunOptions& options, const std::string& startDirectory,
                      platform::FileSystem& files);

}  // namespace tamrosk2

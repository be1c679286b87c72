// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/command_line.h"

#include "linker/run/fault.h"
#include "platform/ascii_case.h"
#include "platform/file.h"

namespace tamrosk2 {

std::span<const Msg> UsageLines() {
  static constexpr Msg kLines[] = {Msg::kUsage01, Msg::kUsage02, Msg::kUsage03, Msg::kUsage04,
                                   Msg::kUsage05, Msg::kUsage06, Msg::kUsage07, Msg::kUsage08,
                                   Msg::kUsage09, Msg::kUsage10, Msg::kUsage11, Msg::kUsage12,
                                   Msg::kUsage13, Msg::kUsage14, Msg::kUsage15};
  return kLines;
}

[[noreturn]] void FailWithUsage(const CommandLine& commandLine) {
  Fault fault(UsageLines());
  fault.SetHint(commandLine.usageHint, {commandLine.wrongArgument});
  throw fault;
}

namespace {

// The field that `option` names when it is an option that takes a name, its flags set; null
// for any other argument.
std::string* NameTakenBy(const std::string& option, RunOptions& options) {
  if (option == "-o") return &options.outputPath;
  if (option == "-p") {
    options.primitiveSideFile = 1;
    return &options.primitiveSidePath;
  }
  if (option == "-v" || option == "-n") {
    options.vertexSideFile = 1;
    if (option == "-n") options.normalSideFile = 1;
    return &options.vertexSidePath;
  }
  if (option == "--depfile") {
    options.dependencyFile = 1;
    return &options.dependencyPath;
  }
  return nullptr;
}

// Takes in `option` when it is an option without a name; false for any other argument.
bool TakeFlag(const std::string& option, CommandLine& commandLine) {
  if (option == "-g") {
    commandLine.options.groupMode = 1;
  } else if (option == "--quiet") {
    commandLine.options.quiet = 1;
  } else if (option == "--help") {
    commandLine.request = Request::kHelp;
  } else if (option == "--version") {
    commandLine.request = Request::kVersion;
  } else {
    return false;
  }
  return true;
}

CommandLine& Usage(CommandLine& commandLine, Msg hint, const std::string& argument = {}) {
  commandLine.request = Request::kUsage;
  commandLine.usageHint = hint;
  commandLine.wrongArgument = argument;
  return commandLine;
}

}  // namespace

CommandLine ScanOptions(const std::vector<std::string>& args) {
  CommandLine result;
  if (args.empty()) return Usage(result, Msg::kHintNoArguments);
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (std::string* name = NameTakenBy(arg, result.options)) {
      // The name an option takes is the next argument, whatever it looks like.
      if (i + 1 >= args.size()) return Usage(result, Msg::kHintNameMissing, arg);
      *name = args[++i];
    } else if (TakeFlag(arg, result)) {
      if (result.request != Request::kLink) return result;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(result, Msg::kHintNotAnOption, arg);
    } else {
      break;
    }
  }
  if (i >= args.size()) return Usage(result, Msg::kHintNoRsdName);
  result.rsdNames.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return result;
}

void NormaliseRsdName(std::string& name) {
  if (name.find(".rsd") == std::string::npos && name.find(".RSD") == std::string::npos) {
    name += ".rsd";
  }
  name = platform::LowerAscii(name);
}

void CheckOutputPaths(const RunOptions& options, const std::string& startDirectory,
                      platform::FileSystem& files) {
  // Only the paths the run will use count: the last of each option given.
  std::vector<const std::string*> used = {&options.outputPath};
  const std::string* primitive = options.primitiveSideFile ? &options.primitiveSidePath : nullptr;
  const std::string* vertex = options.vertexSideFile ? &options.vertexSidePath : nullptr;
  const std::string* dependency = options.dependencyFile ? &options.dependencyPath : nullptr;
  for (const std::string* path : {primitive, vertex, dependency}) {
    if (path) used.push_back(path);
  }

  for (const std::string* path : used) {
    if (path->size() > kMaxPathLength) Fail(Msg::kNameTooLong, {*path});
  }

  // Two handles on one file would corrupt it, and a scratch file is deleted at the end of the
  // run: both are refused before anything is created.
  auto same = [&](const std::string& a, const std::string& b) {
    return platform::LexicalAbsolute(startDirectory, a) ==
               platform::LexicalAbsolute(startDirectory, b) ||
           files.SameExistingFile(a, b);
  };
  for (const std::string* side : {primitive, vertex}) {
    if (side && same(*side, options.outputPath)) Fail(Msg::kSameAsOutput, {*side});
  }
  // The dependency file would replace the TMD file or a side file after it was written.
  if (dependency) {
    for (const std::string* output : {&options.outputPath, primitive, vertex}) {
      if (output && same(*dependency, *output)) Fail(Msg::kSameAsOutput, {*dependency});
    }
  }
  for (const std::string* path : used) {
    for (const char* scratch : kScratchNames) {
      if (same(*path, scratch)) Fail(Msg::kScratchName, {*path});
    }
  }
}

}  // namespace tamrosk2

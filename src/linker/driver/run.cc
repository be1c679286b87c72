// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/run.h"

#include <memory>
#include <new>
#include <optional>

#include "linker/driver/command_line.h"
#include "linker/driver/depfile.h"
#include "linker/driver/hints.h"
#include "linker/rsd/rsd_reader.h"
#include "linker/run/dependency_log.h"
#include "linker/run/fault.h"
#include "linker/run/run_context.h"
#include "linker/tmd/assembler.h"
#include "platform/file.h"

namespace tamrosk2 {
namespace {

// The make rule of the run: the TMD file and the side files, made from every file read.
void WriteDependencies(const RunOptions& options, const DependencyLog& dependencies,
                       platform::FileSystem& files) {
  std::vector<std::string> targets = {dependencies.FromStart(options.outputPath)};
  if (options.primitiveSideFile) {
    targets.push_back(dependencies.FromStart(options.primitiveSidePath));
  }
  if (options.vertexSideFile) targets.push_back(dependencies.FromStart(options.vertexSidePath));
  std::optional<std::string> text = DepfileText(targets, dependencies.paths());
  if (!text || !WriteDepfile(files, options.dependencyPath, *text)) {
    Fail(Msg::kWriteFailed, {options.dependencyPath});
  }
}

// Reads each RSD file of the command line `args` in turn into its summary. On a terminal a
// file that one of them names and that cannot be opened may get the hint of a '/' that
// should have been a backslash.
void ReadDescriptions(const std::vector<std::string>& args, const CommandLine& commandLine,
                      RunContext& context, const std::optional<std::string>& start,
                      std::vector<ObjectSummary>& summaries) {
  const size_t firstName = args.size() - commandLine.rsdNames.size();
  for (size_t j = 0; j < commandLine.rsdNames.size(); ++j) {
    const std::string& typed = commandLine.rsdNames[j];
    context.console.Print(Msg::kReadRsdFile, {typed});
    std::string name = typed;
    NormaliseRsdName(name);
    if (name.size() > kMaxPathLength) Fail(Msg::kNameTooLong, {typed});
    try {
      ReadRsdDescription(context, name, summaries[j]);
    } catch (Fault& fault) {
      if (context.console.terminal() && start) {
        AddBackslashHint(fault, args, firstName + j, *start, context.files);
      }
      throw;
    }
  }
}

void LinkModels(const std::vector<std::string>& args, const CommandLine& commandLine,
                Console& console, platform::FileSystem& files) {
  const RunOptions& options = commandLine.options;
  std::optional<std::string> start = files.CurrentDirectory();
  CheckOutputPaths(options, start.value_or("/"), files);

  // Runs that share a starting directory share its scratch file names: each waits for the
  // one before. Where the file system has no locks the run goes on unlocked.
  files.LockWorkingDirectory();

  // The scratch files live in the starting directory from here to the end of the run; a
  // fault leaves them behind, flushed, as they are closed on the way out.
  std::array<std::unique_ptr<platform::OutputFile>, kScratchNames.size()> scratch;
  for (size_t i = 0; i < kScratchNames.size(); ++i) {
    scratch[i] = files.CreateScratch(kScratchNames[i]);
    if (!scratch[i]) Fail(Msg::kScratchCannotCreate, {kScratchNames[i]});
  }

  std::vector<ObjectSummary> summaries(commandLine.rsdNames.size());
  RunContext context{options, console, files};
  std::optional<DependencyLog> dependencies;
  if (options.dependencyFile) {
    dependencies.emplace(files, start.value_or("/"));
    context.dependencies = &*dependencies;
  }
  for (size_t i = 0; i < scratch.size(); ++i) context.scratch[i] = scratch[i].get();

  ReadDescriptions(args, commandLine, context, start, summaries);

  // A scratch file that lost a write would make the TMD file silently wrong.
  for (size_t i = 0; i < scratch.size(); ++i) {
    if (!scratch[i]->Close()) Fail(Msg::kWriteFailed, {kScratchNames[i]});
    context.scratch[i] = nullptr;
  }

  AssembleTmd(context, summaries);
  // Only a complete run writes it; a fault before leaves an earlier one as it was.
  if (dependencies) WriteDependencies(options, *dependencies, files);

  for (const char* name : kScratchNames) files.Delete(name);
}

}  // namespace

int Run(const std::vector<std::string>& args, Console& console, platform::FileSystem& files) {
  try {
    CommandLine commandLine = ScanOptions(args);
    const Request request = commandLine.request;
    // --help and --version print what they always print.
    if (commandLine.options.quiet && (request == Request::kLink || request == Request::kUsage)) {
      console.BeQuiet();
    }
    console.Print(Msg::kBannerTitle);
    console.Print(Msg::kBannerSubtitle);
    if (request == Request::kUsage) FailWithUsage(commandLine);
    if (request == Request::kHelp) {
      for (Msg line : UsageLines()) console.Print(line);
    } else if (request == Request::kLink) {
      LinkModels(args, commandLine, console, files);
    }
    return 0;
  } catch (const Fault& fault) {
    // Putting the message together takes memory too.
    try {
      console.Print(fault);
    } catch (const std::bad_alloc&) {
      return EndOutOfMemory(console);
    }
    return 1;
  } catch (const std::bad_alloc&) {
    return EndOutOfMemory(console);
  }
}

int EndOutOfMemory(Console& console) {
  // The table's text, in the console's texts, needs no memory.
  console.FlushWith(MessageFormat(Msg::kOutOfMemory, console.texts()));
  return 1;
}

}  // namespace tamrosk2

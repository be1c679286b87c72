// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/command_line.h"

#include <memory>

#include "tmdtool/cli/cli11.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

// A command's --help: its usage and summary from the table, then CLI11's list of its options.
class CommandHelp final : public CLI::Formatter {
 public:
  explicit CommandHelp(const Command& command) : command_(command) { column_width(30); }

  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
    std::string text = UsageLines(command_, "usage: ") + std::string(command_.summary) + "\n" +
                       make_groups(app, mode);
    // CLI11 ends its list with a blank line.
    while (text.ends_with("\n\n")) text.pop_back();
    return text;
  }

 private:
  const Command& command_;
};

// "--tim" of "--tim" or "--tim=".
std::string OptionName(const std::string& arg) { return arg.substr(0, arg.find('=')); }

// Every argument left over that is neither a file nor "--" is an option the command does not
// take.
void RefuseUnknownOptions(const CLI::App& app, const Command& command) {
  for (const std::string& arg : app.remaining()) {
    if (arg != "--") {
      throw Failure{kExitUsageOrIo, "unknown option " + arg + " for " + std::string(command.name)};
    }
  }
}

void CheckFileCount(const Command& command, const std::vector<std::string>& files) {
  if (files.size() < command.leastFiles || files.size() > command.mostFiles) {
    throw Failure{kExitUsageOrIo, std::string(command.name) + " takes " +
                                      std::string(command.fileCount) + ", not " +
                                      std::to_string(files.size())};
  }
}

// Reads the command's files and options from `args` (the command first) into `line`, or its
// --help into line.text.
void ParseCommand(const Command& command, const std::vector<std::string>& args, CommandLine& line) {
  CLI::App app(std::string(command.summary), "tmdtool " + std::string(command.name));
  app.formatter(std::make_shared<CommandHelp>(command));
  app.set_help_flag("-h,--help", "this text");
  // Unknown options are left over, to be named by RefuseUnknownOptions.
  app.allow_extras();
  app.add_option("files", line.options.files)->group("");
  if (command.declare != nullptr) command.declare(app, line.options);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    line.text = app.help();
    return;
  } catch (const CLI::ArgumentMismatch& error) {
    // An option that takes a value takes the next argument whatever it is, so only the last
    // one can lack its value.
    if (!args.back().starts_with("-")) throw Failure{kExitUsageOrIo, error.what()};
    throw Failure{kExitUsageOrIo, OptionName(args.back()) + " needs a value"};
  } catch (const CLI::ParseError& error) {
    throw Failure{kExitUsageOrIo, error.what()};
  }
  RefuseUnknownOptions(app, command);
  CheckFileCount(command, line.options.files);
  command.take(line.options);
  line.command = &command;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  const std::string kSeeList = "; see tmdtool --help";
  if (args.empty()) throw Failure{kExitUsageOrIo, "no command given" + kSeeList};
  const std::string& first = args[0];
  if (first == "help" || first == "--help" || first == "-h") {
    // "tmdtool help COMMAND" is "tmdtool COMMAND --help".
    const Command* about = first == "help" && args.size() > 1 ? FindCommand(args[1]) : nullptr;
    if (about == nullptr) {
      line.text = ListOfCommands();
      return line;
    }
    ParseCommand(*about, {args[1], "--help"}, line);
    return line;
  }
  if (first == "--version") {
    line.text = VersionText();
    return line;
  }
  const Command* command = FindCommand(first);
  if (command == nullptr) {
    throw Failure{kExitUsageOrIo, "unknown command \"" + first + "\"" + kSeeList};
  }
  WithContext("", "; see tmdtool " + first + " --help",
              [&] { ParseCommand(*command, args, line); });
  return line;
}

}  // namespace tamrosk2::tmdtool

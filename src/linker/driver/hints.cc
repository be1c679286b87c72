// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/hints.h"

#include <algorithm>
#include <memory>

#include "linker/driver/command_line.h"
#include "linker/rsd/rsd_reader.h"
#include "platform/file.h"

namespace tamrosk2 {

std::string ShellWord(std::string_view word) {
  static constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./,:=@%+";
  // An empty word needs the quotes too: bare, it would vanish from the command.
  if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(word);
  }
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // No quote can stand inside single quotes, so this closes them, adds an escaped quote and
      // reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& args) {
  std::string command = "tamrosk2";
  for (const std::string& arg : args) command += " " + ShellWord(arg);
  return command;
}

void AddBackslashHint(Fault& fault, const std::vector<std::string>& args, size_t nameIndex,
                      const std::string& startDirectory, platform::FileSystem& files) {
  bool openFailed = fault.id() == Msg::kModelFileCannotOpen || fault.id() == Msg::kTimCannotOpen;
  if (!openFailed || fault.args().empty()) return;
  const std::string& typed = args[nameIndex];
  const std::string& file = fault.args().front();
  // A name from the root is looked for in no directory of the description's.
  if (typed.find('/') == std::string::npos || file.empty() || file[0] == '/' || file[0] == '\\') {
    return;
  }
  // Keeps the capitals as typed for the hint, while the directories are compared from normalised
  // copies: in Models/Car.rsd the run finds no backslash and so no directory part, while the
  // backslash form gives models\.
  std::string meant = typed;
  std::replace(meant.begin(), meant.end(), '/', '\\');
  std::string read = typed;
  NormaliseRsdName(read);
  std::string directory = meant;
  NormaliseRsdName(directory);
  directory = RsdDirectoryPart(directory);
  // The same directory by another spelling would not find the file either.
  if (platform::LexicalAbsolute(startDirectory, directory + ".") ==
      platform::LexicalAbsolute(startDirectory, RsdDirectoryPart(read) + ".")) {
    return;
  }
  // The path is built from the start directory because ReadRsdDescription may have changed the
  // current one before the fault; the file is opened only as a test.
  if (!files.OpenInput(platform::LexicalAbsolute(startDirectory, directory + file))) return;
  std::vector<std::string> command = args;
  // ShellWord will quote this name, since a backslash is not among its plain characters.
  command[nameIndex] = meant;
  fault.SetHint(Msg::kHintBackslashes, {ShellCommand(command)});
}

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
// Hint lines for a person at a terminal: what to type instead, after a fault whose cause is
// plain from the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "linker/run/fault.h"
#include "platform/file_system.h"

namespace tamrosk2 {

// `word` as a POSIX shell reads it back: unchanged when it holds only letters, digits and
// "-_./,:=@%+", else in single quotes (a quote inside as '\''). Cannot fail.
std::string ShellWord(std::string_view word);

// "tamrosk2" and each of `args` as ShellWord writes it, blank-separated. Cannot fail.
std::string ShellCommand(const std::vector<std::string>& args);

// Gives `fault` the hint that RSD names separate directories with backslashes when it is the
// failed open of a PLY, MAT, GRP or TIM file named in the description `args[nameIndex]` (an
// RSD name as typed) and that file can be opened in `files` in the directory that the name
// with each '/' written '\' would read it in (seen from `startDirectory`), which is not the
// directory it was looked for in. The hint carries the command line with that name so written.
// Leaves every other fault as it is; cannot fail.
void AddBackslashHint(Fault& fault, const std::vector<std::string>& args, size_t nameIndex,
                      const std::string& startDirectory, platform::FileSystem& files);

}  // namespace tamrosk2

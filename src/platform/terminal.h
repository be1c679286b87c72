// SPDX-License-Identifier: GPL-3.0-or-later
// The standard output and the person in front of it: whether it is a terminal (a console on
// Windows), the locale's language and codeset, the one environment variable that forces the
// console's texts, and writing bytes to it as they are. The POSIX implementation lives in
// terminal_posix.cc, the Windows one in terminal_win32.cc.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrosk2::platform {

struct TerminalFacts {
  bool terminal = false;        // the descriptor is a terminal, or a Windows console
  bool windowsConsole = false;  // a Windows console, written in UTF-16
  std::optional<std::string> messagesVariable;  // TAMROSK2_MESSAGES, when set
  // POSIX: setlocale(LC_ALL, "") succeeded; the name of the LC_MESSAGES locale that it chose,
  // the LANGUAGE list and nl_langinfo(CODESET).
  bool localeRead = false;
  std::string messagesLocale;
  std::string languageList;
  std::string codeset;
  // Windows: the user's interface language is Japanese.
  bool japaneseInterface = false;
};

// Reads the facts about descriptor `fd`. On POSIX the locale is read from the environment
// only for a terminal, and the process's locale is "C" again afterwards. Cannot fail: what
// cannot be told is left at its default.
TerminalFacts ReadTerminalFacts(int fd);

// Gives a pipe behind `fd` room for kPipeBytes bytes where the system lets a program ask for
// it (Linux), and leaves a larger one, a pipe it refuses and anything else as they are. A run
// prints one progress line per word of its output, over 20 MB for a large model: in a pipe of
// the usual 64 KiB every few lines wait for the reader to wake. Cannot fail.
void WidenPipe(int fd);
inline constexpr int kPipeBytes = 1024 * 1024;

// Makes descriptor `fd` write bytes as they are: a Windows descriptor in text mode would turn
// every "\n" into "\r\n". Elsewhere every descriptor does already. Cannot fail: a refusal
// leaves the mode as it was.
void SetBinaryMode(int fd);

// Writes all of `bytes` to descriptor `fd`, calling again after an interrupted or partial
// write. Returns false when the system refuses a write (a closed pipe, a full disk); the rest
// is then not written.
bool WriteToDescriptor(int fd, std::string_view bytes);

// Writes UTF-8 text to the Windows console behind `fd` as UTF-16. Returns false when that
// fails, or always off Windows.
bool WriteConsoleText(int fd, std::string_view utf8);

// A name as the system hands it to the program (Windows: the ANSI code page) in UTF-8; off
// Windows the bytes unchanged.
std::string SystemTextToUtf8(std::string_view text);

}  // namespace tamrosk2::platform

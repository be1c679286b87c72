// SPDX-License-Identifier: GPL-3.0-or-later
// Which texts a console prints, and how: the exact Shift-JIS bytes wherever standard output
// is not a terminal (pipes, files, build logs), texts that a person can read where it is.
#pragma once

#include "linker/run/messages.h"
#include "platform/terminal.h"

namespace tamrosk2 {

struct ConsoleMode {
  Texts texts = Texts::kShiftJis;
  // A person watches: progress lines are drawn at most about 20 times a second.
  bool terminal = false;
  // A Windows console, written in UTF-16; names are turned from the ANSI code page to UTF-8.
  bool windowsConsole = false;
};

// The mode for these facts. TAMROSK2_MESSAGES=sjis|ja|en forces the texts, terminal or not
// (any other value counts as unset). Otherwise a console that is not a terminal prints the
// Shift-JIS bytes; a terminal prints by its locale's language: Japanese in UTF-8 where the
// codeset is UTF-8, the Shift-JIS bytes under any other codeset, English for any other
// language, for the C and POSIX locales and where the locale cannot be read. On POSIX the
// language is the first of LANGUAGE's entries that names Japanese or English (LANGUAGE is
// ignored under the C locale), else the LC_MESSAGES locale's; on Windows the user's interface
// language.
ConsoleMode ChooseConsoleMode(const platform::TerminalFacts& facts);

}  // namespace tamrosk2

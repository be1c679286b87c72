// SPDX-License-Identifier: GPL-3.0-or-later
// The tamrosk2 executable: a thin entry around Run.
#include <csignal>
#include <new>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "linker/driver/run.h"
#include "linker/run/console.h"
#include "linker/run/console_texts.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
#if defined(SIGPIPE)
  // A closed standard output must not end the run: the files are still written and the exit
  // status stays what it would be.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(SIGXFSZ)
  // Nor must a file size limit: a write past it fails like a write to a full disk, and the
  // run ends with its message instead of being killed.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(_WIN32)
  // The Shift-JIS bytes and the carriage-return progress lines go out unchanged: a standard
  // output in text mode would turn every "\n" into "\r\n".
  _setmode(1, _O_BINARY);
#endif
  // Without memory even for that, the exact bytes are printed.
  tamrosk2::ConsoleMode mode;
  try {
    mode = tamrosk2::ChooseConsoleMode(tamrosk2::platform::ReadTerminalFacts(1));
  } catch (const std::bad_alloc&) {
  }
  // bench/run --compare at scale 1 (standard output to a pipe) with the pipe as it came:
  // 130.6 instead of 118.0 ms ungrouped, 148.6 instead of 134.7 grouped.
  if (!mode.terminal) tamrosk2::platform::WidenPipe(1);
  tamrosk2::Console console(1, mode);
  int status;
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    status = tamrosk2::Run(args, console);
  } catch (const std::bad_alloc&) {
    // Even the arguments may not fit in memory; everything after that is caught in Run.
    status = tamrosk2::EndOutOfMemory(console);
  }
  console.Flush();
  return status;
}

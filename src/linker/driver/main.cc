// SPDX-License-Identifier: GPL-3.0-or-later
// The tamrosk2 executable: a thin entry around Run.
#include <new>
#include <string>
#include <vector>

#include "linker/driver/run.h"
#include "linker/run/console.h"
#include "linker/run/console_texts.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  // A closed standard output or a file size limit ends no run: the write fails, and the run
  // goes on or ends with its message.
  tamrosk2::platform::IgnoreWriteSignals();
  // The Shift-JIS bytes and the carriage-return progress lines go out unchanged.
  tamrosk2::platform::SetBinaryMode(1);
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
    status = tamrosk2::Run(args, console, tamrosk2::platform::RealFiles());
  } catch (const std::bad_alloc&) {
    // Even the arguments may not fit in memory; everything after that is caught in Run.
    status = tamrosk2::EndOutOfMemory(console);
  }
  console.Flush();
  return status;
}

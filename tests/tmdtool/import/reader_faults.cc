// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into a test build of tmdtool (tmdtool_reader_faults) in place of the reader child's
// hook, which does nothing in tmdtool itself: once the child's sandbox is up and before it
// reads the model, it does what TMDTOOL_READER_FAULT asks.
//   segv        raises SIGSEGV, as a reader's fault would
//   abort       calls abort(), as a failed check of a library would
//   spin        spins until its processor time runs out
//   read:PATH   opens PATH for reading
//   write:PATH  creates PATH
//   run         starts a process
// An attempt that the sandbox lets through raises SIGUSR1, so that the run ends with "the
// model reader crashed (signal 10, User defined signal 1)"; one that it refuses goes on to the
// model, and the import completes.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tmdtool/import/isolated_read.h"

namespace tamrosk2::tmdtool::import {

void ReaderChildStarts(const std::string&) {
  const char* fault = std::getenv("TMDTOOL_READER_FAULT");
  if (fault == nullptr) return;
  std::string asked = fault;
  bool through = false;
  if (asked == "segv") {
    std::raise(SIGSEGV);
  } else if (asked == "abort") {
    std::abort();
  } else if (asked == "spin") {
    volatile int stop = 0;
    while (stop == 0) {
    }
  } else if (asked.starts_with("read:")) {
    through = open(asked.c_str() + 5, O_RDONLY) >= 0;
  } else if (asked.starts_with("write:")) {
    through = open(asked.c_str() + 6, O_WRONLY | O_CREAT | O_TRUNC, 0644) >= 0;
  } else if (asked == "run") {
    pid_t child = fork();
    if (child == 0) _exit(0);
    through = child > 0;
  }
  if (through) std::raise(SIGUSR1);
}

}  // namespace tamrosk2::tmdtool::import

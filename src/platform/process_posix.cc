// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <csignal>

#include "platform/process.h"

namespace tamrosk2::platform {

void IgnoreWriteSignals() {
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
}

int64_t ProcessId() { return static_cast<int64_t>(::getpid()); }

}  // namespace tamrosk2::platform

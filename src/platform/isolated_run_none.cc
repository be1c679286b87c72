// SPDX-License-Identifier: GPL-3.0-or-later
// Systems without the child of isolated_run_linux.cc (Windows, and POSIX systems without
// Landlock or seccomp): no work runs isolated, and the caller does it in its own process.
#include "platform/isolated_run.h"

namespace tamrosk2::platform {

bool IsolationAvailable() { return false; }

bool IsolatedReadingConfined() { return false; }

IsolatedOutcome RunIsolated(const IsolationLimits&, const std::function<std::vector<uint8_t>()>&) {
  IsolatedOutcome outcome;
  outcome.what = "a process of its own on this system";
  return outcome;
}

}  // namespace tamrosk2::platform

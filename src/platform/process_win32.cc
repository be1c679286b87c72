// SPDX-License-Identifier: GPL-3.0-or-later
#include <process.h>

#include "platform/process.h"

namespace tamrosk2::platform {

void IgnoreWriteSignals() {
  // A failed write to a pipe or a full disk is reported to the writer alone.
}

int64_t ProcessId() { return static_cast<int64_t>(_getpid()); }

}  // namespace tamrosk2::platform

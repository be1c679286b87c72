// SPDX-License-Identifier: GPL-3.0-or-later
// What a console program asks of the system about its own process: that a failed write ends
// no run, and the process's id. The POSIX implementation lives in process_posix.cc, the
// Windows one in process_win32.cc.
#pragma once

#include <cstdint>

namespace tamrosk2::platform {

// Makes a write to a closed pipe (SIGPIPE) and one past the file size limit (SIGXFSZ) fail
// like a write to a full disk instead of ending the process, where the system sends such
// signals; Windows sends none. Cannot fail.
void IgnoreWriteSignals();

// The id of this process, which no other process running beside it has. Cannot fail.
int64_t ProcessId();

}  // namespace tamrosk2::platform

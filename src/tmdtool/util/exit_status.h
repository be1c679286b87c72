// SPDX-License-Identifier: GPL-3.0-or-later
// The exit statuses every command of tmdtool ends with.
#pragma once

namespace tamrosk2::tmdtool {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailedCheck = 1;  // an input file that fails a check
inline constexpr int kExitUsageOrIo = 2;    // a usage or I/O error

}  // namespace tamrosk2::tmdtool

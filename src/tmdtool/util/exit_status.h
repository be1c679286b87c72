// SPDX-License-Identifier: GPL-3.0-or-later
// The exit statuses every command of tmdtool ends with.
#pragma once

namespace tamrosk2::tmdtool {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailedCheck = 1;  // an input file that fails a check
// A usage error (every error of the command line, those CLI11 finds included: none ends with
// an exit status of CLI11's own) or an I/O error.
inline constexpr int kExitUsageOrIo = 2;

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// What tmdtool unlink says about the sets it wrote, ending with the command that links them.
#pragma once

#include <string>

#include "tmdtool/unlink/unlink.h"

namespace tamrosk2::tmdtool {

// `input` is the TMD file as named on the command line, `directory` the sets' directory
// (empty for the working directory). Lists the sets, where each TIM file comes from, every
// difference (with --lossy), and ends with the command that relinks the sets. Never fails.
std::string UnlinkReport(const UnlinkResult& result, const std::string& input,
                         const std::string& directory, bool grouped);

// "cd src && tamrosk2 -o ship.tmd ship_00 ship_01", with -g when grouped; names that a shell
// would split or expand are quoted. Never fails.
std::string RelinkCommand(const UnlinkResult& result, const std::string& input,
                          const std::string& directory, bool grouped);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The files of the unlinker's RSD sets, their text written by the one writer of RSD text
// (format/rsd_text.h) in the unlinker's spelling.
#pragma once

#include <string>
#include <vector>

#include "format/rsd_set.h"
#include "tmdtool/unlink/rsd_set.h"

namespace tamrosk2::tmdtool {

// The comments and spelling of the sets the unlinker writes. Never fails.
RsdTextStyle UnlinkTextStyle();

struct SetFile {
  std::string name;
  std::string bytes;
};

// Every file of the sets: TIM files, then PLY, MAT and GRP files, the RSD files last, so that
// a set whose RSD file is there is whole. Never fails.
std::vector<SetFile> SetFiles(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an RSD set's files, written the way the linker's readers read it back.
#pragma once

#include <string>
#include <vector>

#include "tmdtool/unlink/rsd_set.h"

namespace tamrosk2::tmdtool {

std::string RsdText(const RsdSet& set, const std::vector<SetTim>& tims);
std::string PlyText(const RsdSet& set);
std::string MatText(const RsdSet& set);
std::string GrpText(const RsdSet& set);

struct SetFile {
  std::string name;
  std::string bytes;
};

// Every file of the sets: TIM files, then PLY, MAT and GRP files, the RSD files last, so that
// a set whose RSD file is there is whole. Never fails.
std::vector<SetFile> SetFiles(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims);

}  // namespace tamrosk2::tmdtool

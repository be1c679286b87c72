// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of RSD text: the RSD, PLY, MAT and GRP files of one RSD set, in the forms
// that tamrosk2 reads. Every number written is an integer, or for a normal component the exact
// decimal of a multiple of 1/4096 ("0.5", "-0.999755859375"), so that the linker's x 4096 gives
// it back: under 20 characters, a digit before the point, no exponent.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tmdtool/import/model.h"

namespace tamrosk2::tmdtool::import {

// Takes the text in pieces, in order.
using TextSink = std::function<void(std::string_view)>;

// The file names that an RSD file names, without directories.
struct RsdNames {
  std::string ply, mat, grp;
  std::vector<std::string> tims;  // one per texture, in TargetModel::textures order
};

// Each writes one file of `set` to `sink`; `source` names the model in a comment. Never fail.
void WriteRsd(const RsdNames& names, std::string_view source, const TextSink& sink);
void WritePly(const TargetModel& set, const TextSink& sink);
void WriteMat(const TargetModel& set, const TextSink& sink);
void WriteGrp(const TargetModel& set, const TextSink& sink);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool obj: the model as a Wavefront OBJ file and a material library beside it.
#pragma once

#include <string>
#include <string_view>

#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

struct ObjFiles {
  std::string obj;
  std::string mtl;
};

// The OBJ text names its material library `mtlName`. Never fails: packets that cannot be
// exported (an unknown mode code, an index past the object's vertices or normals) become a
// comment; run the checks first to hear about them.
ObjFiles ExportObj(const TmdFile& file, std::string_view sourceName, std::string_view mtlName);

// OUT.obj -> OUT.mtl; any other name gets ".mtl" appended. Never fails.
std::string MtlPathFor(std::string_view objPath);

}  // namespace tamrosk2::tmdtool

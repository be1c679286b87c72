// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of every format that Assimp knows (glTF 2.0, OBJ with its MTL file, FBX, COLLADA
// and the rest) into one SourceModel.
#pragma once

#include <string>

#include "tmdtool/import/model.h"

namespace tamrosk2::tmdtool::import {

// Reads the model file at `path` with its node transforms applied, Y up and, for FBX, in
// metres. Throws ImportError for a file that cannot be opened (status 2), that Assimp cannot
// read, or whose scene holds nothing to draw, a coordinate that is not a finite number
// included (status 1).
SourceModel ReadModel(const std::string& path);

}  // namespace tamrosk2::tmdtool::import

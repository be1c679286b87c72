// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of every format that Assimp knows (glTF 2.0, OBJ with its MTL file, FBX, COLLADA
// and the rest) into one SourceModel.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"

namespace tamrosk2::tmdtool::import {

// Reads the model file at `path` in `files` (with the files it names) with its node transforms
// applied, Y up and, for FBX, in metres. Throws Failure (util/failure.h) for a file that cannot
// be opened (status 2), that Assimp cannot read, or whose scene holds nothing to draw, a
// coordinate that is not a finite number included (status 1).
SourceModel ReadModel(platform::FileSystem& files, const std::string& path);

}  // namespace tamrosk2::tmdtool::import

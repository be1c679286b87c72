// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of the formats that Assimp reads for the importer (FBX, COLLADA, 3DS, Stanford
// PLY, and glTF 2.0) into one SourceModel, each through the one reader of Assimp's that its
// extension names.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// Reads the model file at `path` in `files` (with the files it names, all inside its folder)
// with its node transforms applied, Y up and, for FBX, in metres, through the one reader of
// Assimp's that the file's extension names: a file whose contents another format's reader
// would take is not read. Throws Failure (util/failure.h) for a file that cannot be opened
// (status 2), one of another extension, that the reader cannot read, that names a file outside its
// folder, whose scene would make more than limits.maxTriangles triangles, or whose scene holds
// nothing to draw (status 1).
SourceModel ReadWithAssimp(platform::FileSystem& files, const std::string& path,
                           const ReadLimits& limits);

}  // namespace tamrosk2::tmdtool::import

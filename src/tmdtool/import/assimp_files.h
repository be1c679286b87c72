// SPDX-License-Identifier: GPL-3.0-or-later
// Assimp's reads through the file-system seam: every file Assimp opens for a model (the model
// file itself, an OBJ file's MTL file, a glTF file's buffers) is opened in a
// platform::FileSystem, so that the importer reads what the rest of tmdtool reads.
#pragma once

#include <assimp/IOSystem.hpp>
#include <memory>

#include "platform/file_system.h"

namespace tamrosk2::tmdtool::import {

// Assimp's file system over `files`, which must outlive it, for Importer::SetIOHandler (which
// takes it over). It opens files for reading only, each by its exact name, as Assimp's own one
// on POSIX does: a name in another case is not looked for; a name `files` will not open as a
// file (a directory, a device) is opened as Assimp's own one opens it. Opening returns null
// when it fails; throws std::bad_alloc when memory runs out.
std::unique_ptr<Assimp::IOSystem> AssimpFiles(platform::FileSystem& files);

}  // namespace tamrosk2::tmdtool::import

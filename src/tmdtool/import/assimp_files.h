// SPDX-License-Identifier: GPL-3.0-or-later
// Assimp's reads through the file-system seam: every file Assimp opens for a model (the model
// file itself, a glTF file's buffers) is opened in a platform::FileSystem, so that the importer
// reads what the rest of tmdtool reads, and only inside the model's folder.
#pragma once

#include <assimp/IOSystem.hpp>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tamrosk2::tmdtool::import {

// Assimp's file system over `files` for reading the model file `model` (the name handed to
// Importer::ReadFile), for Importer::SetIOHandler (which takes it over); `files` and `refused`
// must outlive it. It opens files for reading only, each by its exact name, as Assimp's own one
// on POSIX does: a name in another case is not looked for; a name `files` will not open as a
// file (a directory, a device) is opened as Assimp's own one opens it. It opens the model file
// and the files below the model's folder, no others (model_paths.h): a name outside opens
// nothing, and the first one, as the model names it, is kept in `refused` for the message.
// Opening returns null when it fails; throws std::bad_alloc when memory runs out.
std::unique_ptr<Assimp::IOSystem> AssimpFiles(platform::FileSystem& files, const std::string& model,
                                              std::string& refused);

}  // namespace tamrosk2::tmdtool::import

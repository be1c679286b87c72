// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of a model file, chosen by the file's name alone: a file is never handed to a
// reader because its contents look like that reader's format, so a damaged file reaches only
// the reader of the format it claims to be.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// The model in the file at `path`, read by the reader that its extension (in any case) names:
// .gltf and .glb by the glTF reader (gltf_reader.h), .obj by the OBJ reader (obj_reader.h);
// .fbx, .dae, .3ds and .ply by Assimp's reader of that format alone (assimp_reader.h). Throws
// Failure (util/failure.h, status 1) for any other extension ("ship.blend: not a model file that
// can be imported; import reads .gltf, .glb, .obj, .fbx, .dae, .3ds and .ply files"), for a model
// with a corner whose position is not a finite number, and what the reader throws.
SourceModel ReadModel(platform::FileSystem& files, const std::string& path,
                      const ReadLimits& limits);

}  // namespace tamrosk2::tmdtool::import

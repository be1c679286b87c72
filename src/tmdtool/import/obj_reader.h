// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of Wavefront OBJ files, with their MTL files, into one SourceModel: tinyobjloader
// reads the numbers and the materials, the outline (obj_outline.h) where they belong.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// Reads the OBJ file at `path` in `files` with the MTL files it names: each object or group
// a node of the model (the scene's top level), each run of its primitives in one material a
// mesh, every corner of a face its own vertex, with its colour where the file gives the
// vertex one (white where it gives another vertex of the mesh one), texture coordinates with
// v = 0 at the image's top row. Throws Failure (util/failure.h) for a file that cannot be
// opened (status 2), one that cannot be read, that names a vertex, normal or texture
// coordinate it does not have or a file outside its folder, or whose faces would make more
// than limits.maxTriangles triangles (status 1).
SourceModel ReadObj(platform::FileSystem& files, const std::string& path, const ReadLimits& limits);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of the formats that the importer reads through Assimp (FBX, COLLADA, 3DS and
// Stanford PLY; glTF and OBJ files have readers of their own, gltf_reader.h and obj_reader.h)
// into one SourceModel, each through the one reader of Assimp's that its extension names.
// Its glTF 2.0 reader stays for .gltf and .glb files, whose buffers make Assimp open the files
// a model names, so that the refusal of those outside the folder (assimp_files.h) can be seen
// at work; it takes their colours as they are (linear), and ReadModel never hands it one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

struct aiScene;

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

// The triangles (faces, after triangulation) that the scene's nodes would make, each instance
// of a mesh counted (saturating at UINT64_MAX): a node's meshes and all it holds, each node
// counted once however often it is listed, so that a node listed twice at each of 24 levels
// costs 24 steps, not 2^24. Throws Failure (status 1) for a node among those it holds.
uint64_t SceneTriangles(const aiScene& scene);

}  // namespace tamrosk2::tmdtool::import

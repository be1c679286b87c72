// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of glTF 2.0 files (.gltf, and .glb in its binary container) into one SourceModel,
// with tinygltf parsing the JSON text and everything tinygltf leaves to its caller done here:
// the GLB container, the buffers and images (gltf_document.h), every accessor checked against
// its buffer (gltf_accessors.h), the node hierarchy walked without recursion and counted
// before anything is made (gltf_scene.h).
//
// The model it makes is the one the importer made of such files when Assimp read them: a
// group for each node with a mesh, named by the node's name or else "nodes[N]", the scene's
// nodes the top-level ones (a scene of one node: that node, if it has a mesh, and its
// children); a mesh for each glTF primitive, named by its mesh's name or "meshes[N]" and
// "-P" when the mesh has several; the materials in the order the nodes reach them (a node's
// children before its own mesh) and one without a name last for primitives without one;
// linear colours (factors and COLOR_0) turned into sRGB; the node transforms in floats.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// Reads the glTF file at `path` in `files` (a GLB file when its name ends in ".glb", in any
// case) with its node transforms applied, Y up, as ReadModel (model_reader.h) reads a model.
// Throws Failure naming the file: status 2 for the file or a buffer's file that cannot be
// opened; status 1 for a file that cannot be read (every exception of tinygltf and of the
// JSON parser included), a part that lies outside the model's folder, an accessor, buffer view
// or index outside what it points into, nodes that form a cycle, a scene that would make more
// than `limits` allow, and a coordinate or colour that is not a finite number. Throws
// std::bad_alloc when memory runs out.
SourceModel ReadGltf(platform::FileSystem& files, const std::string& path,
                     const ReadLimits& limits);

}  // namespace tamrosk2::tmdtool::import

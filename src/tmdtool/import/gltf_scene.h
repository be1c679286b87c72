// SPDX-License-Identifier: GPL-3.0-or-later
// The node hierarchy of a glTF scene, walked without recursion (a file may nest its nodes far
// deeper than the call stack goes) and counted before anything is made: a node that several
// nodes name, or a mesh that several nodes name, is made once for each, so 24 levels that
// each name their child twice would make 2^24 copies of what lies below. The counts saturate
// at 2^64 - 1 and are held to the limits the import is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tmdtool/import/gltf_accessors.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// What a part of the scene would make, each instance of a node counted.
struct SceneTotals {
  uint64_t triangles = 0;
  uint64_t lines = 0;
  uint64_t vertices = 0;       // of the meshes' vertex lists
  uint64_t nodeInstances = 0;  // the nodes, once for each path from the scene to them

  void Add(const SceneTotals& other);  // saturating at UINT64_MAX; never fails
};

// What a primitive makes.
struct PrimitiveCounts {
  uint64_t triangles = 0, lines = 0, points = 0;
};

// What a primitive of glTF mode `mode` (TINYGLTF_MODE_*) makes of `count` indices (or of its
// vertices, without indices): triangles of a list, strip or fan, lines of a list, strip or
// loop, points. An unknown mode makes nothing. Never fails.
PrimitiveCounts CountsOf(int mode, uint64_t count);

// The number of vertices or indices a primitive's faces are made of, its primitive given:
// the count of its indices, or else of its POSITION (0 without one). Throws Failure as
// AccessorReader::Count for an accessor that is not one for its use.
uint64_t FaceSourceCount(const tinygltf::Primitive& primitive, const AccessorReader& accessors);

struct SceneGraph {
  std::vector<int> roots;        // the scene's own nodes, as it lists them
  std::vector<int> finishOrder;  // every node of the scene once, each after all below it
  SceneTotals totals;
};

// The scene that the file names (its "scene", or the first one; none when the file has no
// scenes), checked and counted. Throws Failure (status 1) naming `path` for a scene, child,
// mesh or accessor that the file does not have, for nodes that lie inside themselves ("the
// nodes form a cycle through node 3"), and for a scene that would make more triangles or
// lines than `limits.maxTriangles`, more node instances than that, or more vertices than 3
// for each of those triangles ("ship.glb: the scene would make 16777216 triangles, more than
// the limit of 10000000 (--max-triangles)"). Throws std::bad_alloc when memory runs out.
SceneGraph WalkScene(const tinygltf::Model& model, const AccessorReader& accessors,
                     const std::string& path, const ReadLimits& limits);

}  // namespace tamrosk2::tmdtool::import

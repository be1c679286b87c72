// SPDX-License-Identifier: GPL-3.0-or-later
// Small model files for the importer's tests, written as text: glTF 2.0 with its buffer as a
// base64 data URI, and OBJ grids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrosk2::tmdtool::testing {

// The bytes in base64, as a data URI holds them.
std::string Base64(const std::string& bytes);

// One mesh primitive of a glTF file.
struct GltfMesh {
  std::vector<float> positions;   // x, y, z per vertex
  std::vector<float> colours;     // r, g, b, a per vertex (linear), or none
  std::vector<float> uvs;         // u, v per vertex (v = 0 at the image's top), or none
  std::vector<uint32_t> indices;  // three per triangle
  int material = 0;
  std::string nodeName = "node";
  std::string nodeExtra = "";  // more members of its node, each with a leading comma
};

// A glTF file with one node per mesh, all at the top level; `materials` is the JSON array of
// its materials, `extra` more top-level members (textures, images, samplers), each with a
// trailing comma.
std::string Gltf(const std::vector<GltfMesh>& meshes, const std::string& materials,
                 const std::string& extra = "");

// A unit cube as OBJ text, its faces quadrilaterals counter-clockwise seen from outside: four
// sides, then the top and the bottom; with `materials`, after "mtllib cube.mtl", the sides in
// the material "red" and the top and bottom in "green".
std::string ObjCube(bool materials);

// An OBJ file of a flat grid of n x n unit squares in the XY plane, facing +Z, as quads, under
// `usemtl` `material` (none when empty).
std::string ObjGrid(int n, const std::string& material = "");

}  // namespace tamrosk2::tmdtool::testing

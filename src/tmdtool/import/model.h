// SPDX-License-Identifier: GPL-3.0-or-later
// The model of an import, in two stages. A reader fills a SourceModel (the one of its file's
// extension, model_reader.h: glTF files through tinygltf, OBJ files through tinyobjloader, the
// other formats through Assimp, in a child process of its own, isolated_read.h, which hands
// the model back as handover.h sets out): the scene's meshes with their node transforms
// applied, in a right-handed space with Y up, colours in sRGB. The passes
// turn it into a TargetModel: integer coordinates in the target's space (X right, Y down, Z
// away from the viewer), deduplicated vertex and normal lists, primitives with the corners in
// the target's drawing order, and the TIM images. The writer turns a TargetModel into text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format/rgb.h"
#include "tmdtool/util/geometry.h"

namespace tamrosk2::tmdtool::import {

// A texture coordinate.
struct Vec2 {
  float u = 0, v = 0;
};

// Red, green and blue from 0 to 1, sRGB.
struct Colour {
  float r = 1, g = 1, b = 1;
  bool operator==(const Colour&) const = default;
};

// A texture image as a material names it: the encoded file (PNG or JPEG) held in the model
// file itself, or a file beside it.
struct SourceTexture {
  std::string name;            // as the model file names it, for messages
  std::string path;            // the file to read; empty for an embedded image
  std::string besideModel;     // its name in the model's directory, tried when `path` fails
  std::vector<uint8_t> bytes;  // the embedded image's bytes
};

struct SourceMaterial {
  std::string name;
  Colour base;               // the flat colour (and the tint of a texture)
  bool unlit = false;        // drawn in its colours, not shaded by the light
  bool doubleSided = false;  // seen from both sides
  int texture = -1;          // the base-colour texture in SourceModel::textures, or -1
};

// One mesh of a node: attribute lists with one entry per mesh vertex (normals, texture
// coordinates and colours may be missing), triangles and lines as indices into them. Texture
// coordinates put v = 0 at the image's top row.
struct SourceMesh {
  std::string name;
  uint32_t material = 0;
  std::vector<Vec3<float>> positions;
  std::vector<Vec3<float>> normals;
  std::vector<Vec2> uvs;
  std::vector<Colour> colours;
  std::vector<uint32_t> triangles;  // three indices each, counter-clockwise seen from the front
  std::vector<uint32_t> lines;      // two indices each
  uint64_t points = 0;              // points of the mesh, which no primitive can draw
  bool mirrored = false;            // its transform turns the winding inside out
};

// A node of the scene that holds meshes, with the index of the top-level node it lies under.
struct SourceGroup {
  std::string name;
  uint32_t topLevel = 0;
  std::vector<SourceMesh> meshes;
};

struct SourceModel {
  std::vector<SourceGroup> groups;
  std::vector<SourceMaterial> materials;
  std::vector<SourceTexture> textures;
  std::vector<std::string> topLevelNames;
  std::vector<std::string> notes;  // what the reader left out, one sentence each
};

// A position, or a normal (4096 stands for 1), in the target's integer units.
using Int3 = Vec3<int16_t>;

struct Corner {
  uint32_t position = 0;  // into TargetModel::positions
  uint32_t normal = 0;    // into TargetModel::normals (lit polygons)
  uint8_t u = 0, v = 0;   // texel coordinates from the image's corner (textured polygons)
  Rgb colour;             // its colour (vertex colours)
  bool operator==(const Corner&) const = default;
};

enum class Shape : uint8_t { kTriangle = 0, kQuadrilateral = 1, kLine = 2 };

// How a primitive is drawn, shared by the primitives of one material.
struct Surface {
  bool lit = true;
  bool doubleSided = false;
  bool vertexColours = false;  // the corners carry their own colours
  int texture = -1;            // into TargetModel::textures, or -1
  Rgb colour;                  // the flat colour, when the corners carry none
  bool operator==(const Surface&) const = default;
};

// A triangle (corners 0 to 2, clockwise seen from the front on the target's Y-down screen), a
// quadrilateral (drawn as the triangles 0-1-2 and 1-3-2) or a line (corners 0 and 1).
struct Primitive {
  Shape shape = Shape::kTriangle;
  uint32_t surface = 0;
  uint32_t group = 0;
  std::array<Corner, 4> corners{};
};

// A texture converted to a TIM image, with its place in the frame buffer.
struct TargetTexture {
  std::string name;  // as the model file names it
  int width = 0;     // texels
  int height = 0;
  std::vector<uint8_t> tim;  // the whole TIM file
};

struct TargetGroup {
  std::string name;  // fit for a GRP file: no blanks, tabs or '#'
  uint32_t topLevel = 0;
};

struct TargetModel {
  std::vector<Int3> positions;
  std::vector<Int3> normals;  // 4096 stands for 1
  std::vector<Surface> surfaces;
  std::vector<TargetGroup> groups;
  std::vector<Primitive> primitives;  // grouped: the primitives of each group one after another
  std::vector<TargetTexture> textures;
  std::vector<std::string> topLevelNames;
  double scale = 1;
};

}  // namespace tamrosk2::tmdtool::import

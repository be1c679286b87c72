// SPDX-License-Identifier: GPL-3.0-or-later
// The node transforms of a glTF file in floats, each sum and product taken in the order in
// which Assimp's matrix types take them, so that a model comes out of the glTF reader with the
// very coordinates (to the last bit) that it had when Assimp read it: a position whose scaled
// value lies near a half would otherwise round to another integer.
#pragma once

#include <array>
#include <string>

#include "tmdtool/util/geometry.h"

namespace tinygltf {
class Node;
}

namespace tamrosk2::tmdtool::import {

// A 4 x 4 matrix, row by row, applied to column vectors.
struct Matrix4 {
  std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

// The 3 x 3 matrix that turns a normal as its node's transform turns the surface.
struct NormalMatrix {
  std::array<std::array<float, 3>, 3> m{};
};

// a x b. Never fails.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);

// The node's own transform: its "matrix" (16 numbers, column by column), or else translation
// x rotation (a quaternion x, y, z, w) x scale, each where it is given. Throws Failure
// (status 1) naming `path` and the node for a matrix, translation, rotation or scale of
// another length.
Matrix4 LocalTransform(const tinygltf::Node& node, int index, const std::string& path);

// The point `p` transformed by `m`. Never fails.
Vec3<float> TransformPoint(const Matrix4& m, const Vec3<float>& p);

// The inverse of the transpose of `m`'s 3 x 3 part: every element NaN for a part without an
// inverse (a node that flattens its mesh), whose normals then cannot be used. Never fails.
NormalMatrix NormalMatrixOf(const Matrix4& m);

// The normal `n` turned by `m`, not of unit length. Never fails.
Vec3<float> TransformNormal(const NormalMatrix& m, const Vec3<float>& n);

// True when `m` turns a surface inside out (a mirroring transform: its 3 x 3 part has a
// determinant below 0). Never fails.
bool Mirrors(const Matrix4& m);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/gltf_transforms.h"

#include <tiny_gltf.h>

#include <limits>

#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

// The rotation of the quaternion (x, y, z, w), taken to be of unit length.
Matrix4 Rotation(float x, float y, float z, float w) {
  // Only the first three rows are set; the last keeps the identity's values from Matrix4. With x =
  // y = 0 and z = w = 0.7071 the rows come to about (0, -1, 0) and (1, 0, 0), a quarter turn that
  // takes the x axis to the y axis.
  Matrix4 r;
  r.m[0] = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), 0};
  r.m[1] = {2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w), 0};
  r.m[2] = {2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y), 0};
  return r;
}

void CheckLength(const std::vector<double>& values, size_t length, const char* what, int node,
                 const std::string& path) {
  // An empty list means the file does not give this part, which is allowed.
  if (values.empty() || values.size() == length) return;
  throw Failure{kExitFailedCheck, path + ": node " + std::to_string(node) + "'s " + what + " has " +
                                      std::to_string(values.size()) + " numbers, not " +
                                      std::to_string(length)};
}

}  // namespace

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Added from left to right. Regrouping the sum may change its last bits, which the header
      // promises to keep.
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                    a.m[i][3] * b.m[3][j];
    }
  }
  return out;
}

Matrix4 LocalTransform(const tinygltf::Node& node, int index, const std::string& path) {
  // All four are checked before any is indexed, so a translation of the wrong length is refused
  // even when a matrix makes it unnecessary.
  CheckLength(node.matrix, 16, "matrix", index, path);
  CheckLength(node.translation, 3, "translation", index, path);
  CheckLength(node.rotation, 4, "rotation", index, path);
  CheckLength(node.scale, 3, "scale", index, path);
  Matrix4 out;
  if (!node.matrix.empty()) {
    for (int column = 0; column < 4; ++column) {
      // The file's list runs down the columns: number 12 lands in row 0, column 3, the x of the
      // translation.
      for (int row = 0; row < 4; ++row) out.m[row][column] = float(node.matrix[column * 4 + row]);
    }
    return out;
  }
  // Each step from the identity on, as the model library built it.
  if (!node.translation.empty()) {
    Matrix4 t;
    for (int row = 0; row < 3; ++row) t.m[row][3] = float(node.translation[row]);
    // Multiplying on the right makes the scale, the last factor, act first on a point. With a
    // translation of 5 and a scale of 2 along x, the point 1 goes to 7, not 12.
    out = out * t;
  }
  if (!node.rotation.empty()) {
    const std::vector<double>& q = node.rotation;
    out = out * Rotation(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
  }
  if (!node.scale.empty()) {
    Matrix4 s;
    for (int row = 0; row < 3; ++row) s.m[row][row] = float(node.scale[row]);
    out = out * s;
  }
  return out;
}

// The point's fourth coordinate is taken as 1, which adds the translation column. The matrix's
// last row is not used and nothing is divided by it.
Vec3<float> TransformPoint(const Matrix4& m, const Vec3<float>& p) {
  const auto& r = m.m;
  return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + r[0][3],
          r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + r[1][3],
          r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + r[2][3]};
}

NormalMatrix NormalMatrixOf(const Matrix4& matrix) {
  const auto& m = matrix.m;
  float a1 = m[0][0], a2 = m[0][1], a3 = m[0][2];
  float b1 = m[1][0], b2 = m[1][1], b3 = m[1][2];
  float c1 = m[2][0], c2 = m[2][1], c3 = m[2][2];
  float det =
      a1 * b2 * c3 - a1 * b3 * c2 + a2 * b3 * c1 - a2 * b1 * c3 + a3 * b1 * c2 - a3 * b2 * c1;
  NormalMatrix out;
  if (det == 0.0f) {
    // A NaN element makes its whole sum NaN in TransformNormal, even when multiplied by 0, so each
    // component of such a normal shows that it is unusable.
    for (auto& row : out.m) row.fill(std::numeric_limits<float>::quiet_NaN());
    return out;
  }
  // For a scale of (2, 1, 1) the determinant is 2 and the result is the diagonal (0.5, 1, 1): the
  // normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched surface.
  float i = 1.0f / det;
  // The inverse, element by element, each written at its place in the transpose.
  out.m[0] = {i * (b2 * c3 - b3 * c2), -i * (b1 * c3 - b3 * c1), i * (b1 * c2 - b2 * c1)};
  out.m[1] = {-i * (a2 * c3 - a3 * c2), i * (a1 * c3 - a3 * c1), -i * (a1 * c2 - a2 * c1)};
  out.m[2] = {i * (a2 * b3 - a3 * b2), -i * (a1 * b3 - a3 * b1), i * (a1 * b2 - a2 * b1)};
  return out;
}

Vec3<float> TransformNormal(const NormalMatrix& m, const Vec3<float>& n) {
  const auto& r = m.m;
  return {r[0][0] * n.x + r[0][1] * n.y + r[0][2] * n.z,
          r[1][0] * n.x + r[1][1] * n.y + r[1][2] * n.z,
          r[2][0] * n.x + r[2][1] * n.y + r[2][2] * n.z};
}

// Negating one axis gives a determinant below 0, negating two does not. A flattening transform (0)
// and a NaN both give false. The terms are grouped differently from those in NormalMatrixOf, so
// the two determinants may differ in their last bits.
bool Mirrors(const Matrix4& matrix) {
  const auto& m = matrix.m;
  float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return det < 0;
}

}  // namespace tamrosk2::tmdtool::import

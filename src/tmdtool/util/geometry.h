// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry every part of tmdtool shares: one vector type over the element types the parts
// use (int16_t as the files hold vertices and normals, int for text, float as model files and
// glTF hold them, double to compute in), the half turn between the TMD's axes and a modeller's,
// and the order in which a face's corners run.
//
// A TMD model puts X to the right, Y down and Z away from a viewer in front of it; modellers put
// Y up and Z toward that viewer. Half a turn about X, (x, y, z) -> (x, -y, -z), takes either
// space to the other; it is a rotation, so it keeps the handedness and a face keeps its front.
// The two disagree only in the winding: the file's corners run clockwise seen from a face's
// front (on its Y-down screen), a modeller's counter-clockwise.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

namespace tamrosk2::tmdtool {

// A position, a normal or a direction: three coordinates of one type.
template <typename T>
struct Vec3 {
  T x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

// `v` with each element converted to `To`; the caller picks a type that holds the values.
// Never fails.
template <typename To, typename From>
constexpr Vec3<To> Cast(const Vec3<From>& v) {
  return {static_cast<To>(v.x), static_cast<To>(v.y), static_cast<To>(v.z)};
}

// Element by element, in T (a narrower T than int does not compile: Cast first). Never fail.
template <typename T>
constexpr Vec3<T> operator-(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T>
constexpr Vec3<T> operator-(const Vec3<T>& v) {
  return {-v.x, -v.y, -v.z};
}
template <typename T>
constexpr Vec3<T> operator*(const Vec3<T>& v, T factor) {
  return {v.x * factor, v.y * factor, v.z * factor};
}

// In T. Never fail.
template <typename T>
constexpr T Dot(const Vec3<T>& a, const Vec3<T>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T>
constexpr Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// `v` at length 1, its length taken in double; nullopt for a zero vector and for one whose
// length is not a finite number.
template <typename T>
std::optional<Vec3<T>> Unit(const Vec3<T>& v) {
  double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  return Vec3<T>{static_cast<T>(v.x / length), static_cast<T>(v.y / length),
                 static_cast<T>(v.z / length)};
}

// (x, -y, -z): a TMD position or normal in a modeller's space, or one of a modeller's in the
// TMD's. An int16_t vector, as the file holds it, comes back as int, since -(-32768) leaves
// int16_t's range. Turn the file's integers before any conversion to floating point: an integer
// has no -0, so a 0 stays +0.0 in what the writers write. Never fails.
template <typename T>
constexpr auto HalfTurnAboutX(const Vec3<T>& v) -> Vec3<decltype(-v.y)> {
  return {v.x, -v.y, -v.z};
}

// The triangles that a polygon of the file draws, as corner numbers in the file's order: a
// triangle is (0, 1, 2), a quadrilateral (0, 1, 2) and (1, 3, 2).
inline constexpr std::array<std::array<int, 3>, 2> kQuadrilateralTriangles = {
    {{0, 1, 2}, {1, 3, 2}}};
// Those of a polygon of `corners` corners (3 or 4). Never fails.
inline std::span<const std::array<int, 3>> FileTriangles(int corners) {
  return std::span(kQuadrilateralTriangles).first(corners == 4 ? 2 : 1);
}

// A triangle's corners (the first three of `corners`), clockwise seen from its front as the
// file gives them, counter-clockwise as a modeller gives them; or the other way round: corners
// 1 and 2 change places. Never fails.
template <typename T, size_t N>
constexpr std::array<T, N> OtherWinding(std::array<T, N> corners) {
  static_assert(N >= 3, "a triangle has three corners");
  std::swap(corners[1], corners[2]);
  return corners;
}

// The normal (not of unit length) of the face whose corners a, b, c run counter-clockwise seen
// from the side it points to, in a right-handed space. Never fails.
template <typename T>
constexpr Vec3<T> FaceNormal(const Vec3<T>& a, const Vec3<T>& b, const Vec3<T>& c) {
  return Cross(b - a, c - a);
}

// True when a face turns its back on its corners' normals: the dot products of `face` (from
// FaceNormal) with each of `normals`, every product taken in T, add up in double to less than
// 0. A face drawn so is wound the other way, to face where its normals point. Never fails.
template <typename T, typename Normals>
bool TurnsAwayFrom(const Vec3<T>& face, const Normals& normals) {
  double towards = 0;
  for (const Vec3<T>& n : normals) {
    towards += face.x * n.x;
    towards += face.y * n.y;
    towards += face.z * n.z;
  }
  return towards < 0;
}

}  // namespace tamrosk2::tmdtool

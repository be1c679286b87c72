// SPDX-License-Identifier: GPL-3.0-or-later
// The half turn, the winding and the facing test together: a face that the file shows to a
// viewer in front of the model faces that viewer in a modeller's space.
#include "tmdtool/util/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tamrosk2::tmdtool {
namespace {

TEST(Geometry, FacesTheFileShowsFaceTheViewerAfterTheHalfTurn) {
  // A quadrilateral in the file's space, seen from the front (from -Z): its strip order runs
  // (0, 0) right to (10, 0), down-left to (0, 10), right to (10, 10) on the Y-down screen. Its
  // normal points to the viewer, -Z.
  std::vector<Vec3<int16_t>> corners = {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}};
  Vec3<double> normal = HalfTurnAboutX(Vec3<double>{0, 0, -4096});
  for (const std::array<int, 3>& inFile : FileTriangles(4)) {
    std::array<int, 3> k = OtherWinding(inFile);
    std::array<Vec3<double>, 3> at;
    for (int i = 0; i < 3; ++i) at[i] = Cast<double>(HalfTurnAboutX(corners[size_t(k[i])]));
    Vec3<double> face = FaceNormal(at[0], at[1], at[2]);
    // A modeller's viewer in front looks down -Z: the face points to +Z, as the normal does.
    EXPECT_GT(face.z, 0);
    EXPECT_EQ(face.x, 0);
    EXPECT_EQ(face.y, 0);
    EXPECT_FALSE(TurnsAwayFrom(face, std::array{normal}));
    EXPECT_TRUE(TurnsAwayFrom(face, std::array{-normal}));
  }
}

TEST(Geometry, HalfTurnOfTheFilesLowestValueLeavesInt16) {
  Vec3<int16_t> v{-32768, -32768, 1};
  EXPECT_EQ(HalfTurnAboutX(v), (Vec3<int>{-32768, 32768, -1}));
  // Turned as integers, a 0 stays +0 once in floating point.
  EXPECT_FALSE(std::signbit(Cast<float>(HalfTurnAboutX(Vec3<int16_t>{})).y));
}

TEST(Geometry, UnitRefusesZeroAndEndlessVectors) {
  EXPECT_EQ(Unit(Vec3<double>{3, 0, 4}), (Vec3<double>{0.6, 0, 0.8}));
  EXPECT_EQ(Unit(Vec3<double>{}), std::nullopt);
  // The length is taken in double: a float vector near the end of the float range still has one.
  std::optional<Vec3<float>> large = Unit(Vec3<float>{3e38f, 3e38f, 0});
  ASSERT_TRUE(large);
  EXPECT_NEAR(large->x, 0.70710678, 1e-6);
  EXPECT_EQ(Unit(Vec3<double>{1e308, 1e308, 0}), std::nullopt);
}

}  // namespace
}  // namespace tamrosk2::tmdtool

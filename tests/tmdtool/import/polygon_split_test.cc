// SPDX-License-Identifier: GPL-3.0-or-later
// Faces cut into triangles: every triangle inside the face, wound as it is, the corners in the
// order the importer has always given them.
#include "tmdtool/import/polygon_split.h"

#include <gtest/gtest.h>

namespace tamrosk2::tmdtool::import {
namespace {

std::vector<uint32_t> Split(std::vector<Vec3<float>> corners, uint32_t first = 0) {
  std::vector<uint32_t> triangles;
  SplitFace(corners, first, triangles);
  return triangles;
}

TEST(PolygonSplit, QuadrilateralsAreCutFromTheirReflexCorner) {
  // Convex: along the diagonal from the first corner, the numbers counted from `first`.
  EXPECT_EQ(Split({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 10),
            (std::vector<uint32_t>{10, 11, 12, 10, 12, 13}));
  // An arrowhead whose corner 2 points inward: the diagonal from there stays inside.
  EXPECT_EQ(Split({{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}),
            (std::vector<uint32_t>{2, 3, 0, 2, 0, 1}));
  // Seen from behind (wound the other way) it is the same corner.
  EXPECT_EQ(Split({{0, 4, 0}, {1, 1, 0}, {4, 0, 0}, {0, 0, 0}}),
            (std::vector<uint32_t>{1, 2, 3, 1, 3, 0}));
  EXPECT_EQ(Split({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), (std::vector<uint32_t>{0, 1, 2}));
}

TEST(PolygonSplit, LargerFacesAreCutIntoEarsInThePlaneTheyLieIn) {
  // A convex pentagon in the YZ plane: ears from the first corner round, each triangle
  // beginning where the one before did not.
  EXPECT_EQ(Split({{0, 0, 0}, {0, 2, 0}, {0, 3, 2}, {0, 1, 3}, {0, -1, 2}}),
            (std::vector<uint32_t>{4, 0, 1, 2, 4, 1, 4, 2, 3}));
  // A corner on a straight line is no ear: its triangle would have no area.
  EXPECT_EQ(Split({{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}),
            (std::vector<uint32_t>{0, 1, 2, 3, 0, 2, 0, 3, 4}));
  // A comb with two teeth, wound clockwise: no triangle covers the gap between them.
  std::vector<uint32_t> comb = Split(
      {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0}, {3, 0, 0}});
  ASSERT_EQ(comb.size(), 18u);
  for (size_t t = 0; t < comb.size(); t += 3) {
    std::vector<uint32_t> corners(comb.begin() + t, comb.begin() + t + 3);
    std::sort(corners.begin(), corners.end());
    EXPECT_NE(corners, (std::vector<uint32_t>{2, 3, 4})) << "the gap";
    EXPECT_NE(corners, (std::vector<uint32_t>{3, 4, 5})) << "the gap";
  }
}

TEST(PolygonSplit, AFaceThatIsNoSimplePolygonIsStillCutIntoAllItsTriangles) {
  // A five-pointed star drawn in one stroke crosses itself: no corner is an ear for long.
  std::vector<uint32_t> star = Split({{0, 3, 0}, {2, -3, 0}, {-3, 1, 0}, {3, 1, 0}, {-2, -3, 0}});
  EXPECT_EQ(star.size(), 9u);
  for (uint32_t corner : star) EXPECT_LT(corner, 5u);
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import

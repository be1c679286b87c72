// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's MAT line for each way a polygon is drawn.
#include "tmdtool/import/rsd_lines.h"

#include <gtest/gtest.h>

#include "format/rsd_text.h"

namespace tamrosk2::tmdtool::import {
namespace {

// The MAT file of the primitives, without comments.
std::string Mat(const TargetModel& model) {
  RsdSet set;
  for (const Primitive& p : model.primitives) {
    set.materials.push_back(
        MaterialLine(p, model.surfaces[p.surface], static_cast<int32_t>(set.materials.size())));
  }
  return RsdFileText(RsdFile::kMat, set);
}

TEST(RsdLines, MaterialLinesForEachWayAPolygonIsDrawn) {
  TargetModel set;
  Rgb red{255, 0, 0}, blue{0, 0, 255};
  set.surfaces = {
      {true, false, false, -1, red},  // 0 lit, flat colour
      {false, true, true, -1, red},   // 1 unlit, double-sided, vertex colours
      {true, false, false, 0, red},   // 2 lit textured
      {false, false, true, 0, red},   // 3 unlit textured, vertex colours
  };
  auto corner = [](uint32_t normal, uint8_t u, uint8_t v, Rgb colour) {
    Corner c;
    c.normal = normal;
    c.u = u;
    c.v = v;
    c.colour = colour;
    return c;
  };
  Corner a = corner(0, 1, 2, red), b = corner(0, 3, 4, red), c = corner(1, 5, 6, blue),
         d = corner(1, 7, 8, red);
  set.primitives = {
      {Shape::kTriangle, 0, 0, {a, b, a, a}},       // one normal: flat
      {Shape::kQuadrilateral, 0, 0, {a, b, d, d}},  // normals differ: Gouraud
      {Shape::kTriangle, 1, 0, {a, b, c, a}},       // colours differ: Gouraud colours
      {Shape::kTriangle, 1, 0, {a, b, a, a}},       // one colour
      {Shape::kQuadrilateral, 2, 0, {a, b, c, d}},  // textured, lit: no colour
      {Shape::kTriangle, 3, 0, {a, b, c, a}},       // textured, unlit, three colours
      {Shape::kLine, 0, 0, {a, c, a, a}},           // a line with a colour at each end
  };
  EXPECT_EQ(Mat(set),
            "7\n"
            "0 0 F C 255 0 0\n"
            "1 0 G C 255 0 0\n"
            "2 3 G G 255 0 0 255 0 0 0 0 255\n"
            "3 3 F C 255 0 0\n"
            "4 0 G T 0 1 2 3 4 5 6 7 8\n"
            "5 1 G T 0 1 2 3 4 5 6 0 0 255 0 0 255 0 0 0 0 255\n"
            "6 0 F G 255 0 0 0 0 255\n");
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import

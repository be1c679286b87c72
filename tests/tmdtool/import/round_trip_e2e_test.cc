// SPDX-License-Identifier: GPL-3.0-or-later
// The linked examples written as OBJ by tmdtool obj, imported again and linked: the same
// vertex positions and polygons, up to their order, and the same flat colours. (OBJ carries
// neither Gouraud colours nor sprites.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "support/test_support.h"
#include "tmdtool/tmd/decoded_model.h"
#include "tmdtool/tmd/packet_names.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;

namespace fs = std::filesystem;

using Position = std::tuple<int, int, int>;

// A polygon or line by its corner positions in drawing order, lit or not, with its colour when
// it is flat and untextured.
struct Shape {
  PolygonKind kind;
  std::vector<Position> corners;
  int colour;  // 0xRRGGBB, or -1
  bool lit;
  auto operator<=>(const Shape&) const = default;
};

std::string Text(const Shape& shape) {
  std::string text = std::string(shape.lit ? "lit " : "unlit ") + KindName(shape.kind);
  for (const auto& [x, y, z] : shape.corners) {
    text += " (" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ")";
  }
  if (shape.colour >= 0) text += " colour " + std::to_string(shape.colour);
  return text;
}

struct Contents {
  std::set<Position> positions;
  std::multiset<Shape> shapes;
};

Contents Read(const std::string& path) {
  std::string bytes = ReadFile(path);
  Contents contents;
  for (const DecodedObject& object : DecodeObjects(TmdFile(AsBytes(bytes)))) {
    for (const Vector3& v : object.vertices) contents.positions.insert({v.x, v.y, v.z});
    for (const DecodedPacket& p : object.packets) {
      if (p.traits.kind == PolygonKind::kSprite) continue;
      Shape shape{p.traits.kind, {}, -1, p.traits.lit};
      for (int k = 0; k < p.vertexCount; ++k) {
        const Vector3& v = object.vertices[p.vertices[k]];
        shape.corners.push_back({v.x, v.y, v.z});
      }
      if (!p.traits.textured && p.colourCount == 1) {
        const Rgb& c = p.colours[0];
        shape.colour = c.r << 16 | c.g << 8 | c.b;
      }
      contents.shapes.insert(shape);
    }
  }
  return contents;
}

TEST(ImportRoundTrip, LinkedExamplesThroughObjComeBackWithTheirPolygonsAndFlatColours) {
  TempDir dir;
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "examples", dir.path(), fs::copy_options::recursive);
  ASSERT_EQ(RunTamrosk2(dir.path(),
                        {"-o", "models.tmd", "cube\\cube", "pyramid\\pyramid", "marker\\marker"})
                .status,
            0);
  ToolRun run = RunTmdtool(dir.path(), {"obj", "models.tmd", "models.obj"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunTmdtool(dir.path(), {"import", "models.obj", "again/models.rsd", "--scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(RunTamrosk2(dir.path(), {"-o", "again.tmd", "again\\models"}).status, 0);

  Contents before = Read(dir.Join("models.tmd")), after = Read(dir.Join("again.tmd"));
  // The sprite's vertex has no polygon in OBJ and is gone.
  std::set<Position> used;
  for (const Shape& shape : before.shapes) used.insert(shape.corners.begin(), shape.corners.end());
  EXPECT_EQ(after.positions, used);
  // Gouraud colours come back as their average: those polygons are compared by position
  // alone. A face whose winding disagreed with its normals comes back wound the way its
  // normals face, so the corners are compared as a set.
  std::multiset<std::string> expected, got;
  for (Shape shape : before.shapes) {
    std::sort(shape.corners.begin(), shape.corners.end());
    expected.insert(Text(shape));
  }
  for (Shape shape : after.shapes) {
    std::sort(shape.corners.begin(), shape.corners.end());
    if (!expected.contains(Text(shape))) shape.colour = -1;
    got.insert(Text(shape));
  }
  EXPECT_EQ(got, expected);
  // The cube's quadrilaterals, whose winding agrees with their normals, come back in their
  // drawing order.
  for (const Shape& shape : before.shapes) {
    if (shape.kind == PolygonKind::kQuadrilateral) {
      EXPECT_TRUE(std::any_of(after.shapes.begin(), after.shapes.end(), [&](const Shape& a) {
        return a.corners == shape.corners;
      })) << Text(shape);
    }
  }
  EXPECT_EQ(after.shapes.size(), before.shapes.size());
}

}  // namespace
}  // namespace tamrosk2::tmdtool

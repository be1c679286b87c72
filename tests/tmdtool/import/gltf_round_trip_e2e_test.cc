// SPDX-License-Identifier: GPL-3.0-or-later
// The linked examples exported by tmdtool gltf, imported again by tmdtool import and linked:
// the same vertex positions, polygons and lines, lit or unlit, with the same colours at their
// corners, and the same texture coordinates counted from their image's corner. The importer
// packs the textures anew, so pages and CLUTs may differ; sprites come back as
// quadrilaterals and are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "support/test_support.h"
#include "tmdtool/gltf_exports.h"
#include "tmdtool/tim/tim_file.h"
#include "tmdtool/tmd/decoded_model.h"
#include "tmdtool/tmd/packet_names.h"
#include "tmdtool/tmd_fixture.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;

namespace fs = std::filesystem;

using Position = std::tuple<int, int, int>;

// One corner: where it is, its colour (0xRRGGBB, -1 without), its texture coordinate from
// the image's corner (-1, -1 untextured).
struct Corner {
  Position position;
  int colour = -1;
  int u = -1, v = -1;
  auto operator<=>(const Corner&) const = default;
};

// A polygon or line by its corners, sorted: the importer may start a face at another corner.
struct Shape {
  PolygonKind kind;
  bool lit;
  std::vector<Corner> corners;
  auto operator<=>(const Shape&) const = default;
};

std::string Text(const Shape& shape) {
  std::string text = std::string(shape.lit ? "lit " : "unlit ") + KindName(shape.kind);
  for (const Corner& c : shape.corners) {
    const auto& [x, y, z] = c.position;
    text += " (" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ")";
    if (c.colour >= 0) text += " #" + std::to_string(c.colour);
    if (c.u >= 0) text += " uv " + std::to_string(c.u) + "," + std::to_string(c.v);
  }
  return text;
}

// Where each image of `tims` starts within its page, by the page and CLUT ids it gives.
std::map<std::pair<uint16_t, uint16_t>, PageOffset> ImageCorners(
    const std::vector<std::string>& tims) {
  std::map<std::pair<uint16_t, uint16_t>, PageOffset> corners;
  for (const std::string& path : tims) {
    std::string bytes = ReadFile(path);
    TimFile tim;
    try {
      tim = DecodeTim(AsBytes(bytes));
    } catch (const Failure& failure) {
      ADD_FAILURE() << path << ": " << failure.sentence;
      continue;
    }
    uint16_t page = TexturePageId(tim.Mode(), tim.image.x, tim.image.y);
    uint16_t clut = tim.clut ? ClutId(tim.clut->x, tim.clut->y) : 0;
    corners[{page, clut}] = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
  }
  return corners;
}

struct Contents {
  std::multiset<std::string> shapes;
  std::set<std::multiset<Position>> spriteQuads;  // the corners a sprite comes back with
};

Contents Read(const std::string& path, const std::vector<std::string>& tims,
              const std::set<std::multiset<Position>>& leaveOut = {}) {
  std::map<std::pair<uint16_t, uint16_t>, PageOffset> images = ImageCorners(tims);
  std::string bytes = ReadFile(path);
  Contents contents;
  for (const DecodedObject& object : DecodeObjects(TmdFile(AsBytes(bytes)))) {
    for (const DecodedPacket& p : object.packets) {
      auto at = [&](int k) {
        const Vector3& v = object.vertices[p.vertices[k]];
        return Position{v.x, v.y, v.z};
      };
      if (p.traits.kind == PolygonKind::kSprite) {
        auto [x, y, z] = at(0);
        contents.spriteQuads.insert(
            {{x, y, z}, {x + p.width, y, z}, {x, y + p.height, z}, {x + p.width, y + p.height, z}});
        continue;
      }
      Shape shape{p.traits.kind, p.traits.lit, {}};
      std::multiset<Position> where;
      for (int k = 0; k < p.vertexCount; ++k) {
        Corner c;
        c.position = at(k);
        where.insert(c.position);
        // Over a texture the colours only modulate it and are not compared.
        if (p.colourCount > 0 && !p.traits.textured) {
          const Rgb& rgb = p.colours[p.colourCount == 1 ? 0 : k];
          c.colour = rgb.r << 16 | rgb.g << 8 | rgb.b;
        }
        if (p.traits.textured) {
          auto image = images.find({uint16_t(p.texturePage & 0x019F), p.clut});
          EXPECT_NE(image, images.end()) << path << ": no TIM image for page " << p.texturePage;
          PageOffset corner = image != images.end() ? image->second : PageOffset{};
          c.u = (p.uv[k].u - corner.du) & 255;
          c.v = (p.uv[k].v - corner.dv) & 255;
        }
        shape.corners.push_back(c);
      }
      if (leaveOut.contains(where)) continue;
      std::sort(shape.corners.begin(), shape.corners.end());
      contents.shapes.insert(Text(shape));
    }
  }
  return contents;
}

TEST(GltfRoundTrip, LinkedExamplesComeBackWithTheirPolygonsColoursAndTextureCoordinates) {
  TempDir dir;
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "examples", dir.path(), fs::copy_options::recursive);
  ASSERT_EQ(RunTamrosk2(dir.path(),
                        {"-o", "models.tmd", "cube\\cube", "pyramid\\pyramid", "marker\\marker"})
                .status,
            0);
  ToolRun run = RunTmdtool(dir.path(), {"gltf", "models.tmd", "models.glb", "--tim",
                                        "cube/cube.tim", "--tim", "marker/marker.tim"});
  ASSERT_EQ(run.status, 0) << run.err;
  KeepForValidator("round_trip_models.glb", ReadFile(dir.Join("models.glb")));
  run = RunTmdtool(dir.path(), {"import", "models.glb", "again/models.rsd", "--scale", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(RunTamrosk2(dir.path(), {"-o", "again.tmd", "again\\models"}).status, 0);

  Contents before =
      Read(dir.Join("models.tmd"), {dir.Join("cube/cube.tim"), dir.Join("marker/marker.tim")});
  std::vector<std::string> packed;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Join("again"))) {
    if (entry.path().extension() == ".tim") packed.push_back(entry.path().string());
  }
  Contents after = Read(dir.Join("again.tmd"), packed, before.spriteQuads);
  // Six quadrilaterals of the cube (two textured), the pyramid's four triangles and base,
  // the marker's two lines.
  EXPECT_EQ(before.shapes.size(), 13u);
  EXPECT_EQ(before.spriteQuads.size(), 2u);
  EXPECT_EQ(after.shapes, before.shapes);
}

}  // namespace
}  // namespace tamrosk2::tmdtool

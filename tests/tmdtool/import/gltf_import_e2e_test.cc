// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool import on glTF files written here, through the real program: what its report says of
// the textures the glTF reader finds, and a scene refused by its count before anything is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/test_support.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/import/model_fixture.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

// An opaque picture: every fourth byte is the alpha and gets 255, and the colour bytes run through
// i % 7 * 40, which is 240 at most and so fits in a byte.
std::string Png(int width, int height) {
  RgbaImage image = RgbaImage::Blank(width, height);
  for (size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = uint8_t(i % 4 == 3 ? 255 : i % 7 * 40);
  std::vector<uint8_t> png = EncodePngRgba(image);
  return std::string(png.begin(), png.end());
}

TEST(GltfImport, TexturesAreFoundByTheirDecodedNamesAndNamedAfterTheirEntries) {
  GltfMesh a{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 1, 1, 0, 0}, {0, 1, 2}, 0, "a"};
  GltfMesh b{{2, 0, 0, 3, 0, 0, 2, 1, 0}, {}, {0, 1, 1, 1, 0, 0}, {0, 1, 2}, 1, "b"};
  TempDir dir;
  // On disk the name has a real space, while the document below spells it my%20bricks.png. The
  // import finds the file only if the escape is decoded.
  WriteFile(dir.Join("my bricks.png"), Png(8, 8));
  WriteFile(dir.Join("t.gltf"),
            Gltf({a, b},
                 "[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}},"
                 "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":1}}}]",
                 "\"textures\":[{\"source\":0},{\"source\":1}],\"images\":[{\"uri\":"
                 "\"data:image/png;base64," +
                     Base64(Png(300, 20)) + "\"},{\"uri\":\"my%20bricks.png\"}],"));
  ToolRun run = RunTmdtool(dir.path(), {"import", "t.gltf", "out/t.rsd"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  2 textures: "), std::string::npos) << run.out;
  // The width goes from 300 to 256, so the height becomes 20 * 256 / 300 = 17.07, reported as 17.
  // The image is embedded and has no name, so the note calls it by its entry.
  EXPECT_NE(run.out.find("note: texture \"images[0]\" is 300 x 20 texels, scaled down to 256 x 17 "
                         "to fit a texture page\n"),
            std::string::npos)
      << run.out;
  // Output textures are numbered from 0, so this is the second one, made from the file beside the
  // model.
  EXPECT_TRUE(fs::exists(dir.Join("out/t_t1.tim")));
}

TEST(GltfImport, ASceneThatWouldMakeTooMuchIsRefusedBeforeAnythingIsMade) {
  // 24 levels that each name their child twice, above one triangle.
  GltfMesh triangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 2}, 0, "t"};
  // The node list is replaced whole: nodes 0 to 23 name the next node twice and node 24 holds the
  // mesh. That gives 2^24 = 16777216 instances of one triangle; a level fewer, 8388608, would stay
  // below the limit of 10000000.
  nlohmann::json document = nlohmann::json::parse(Gltf({triangle}, "[{}]"));
  document["nodes"] = nlohmann::json::array();
  for (int i = 0; i < 24; ++i) document["nodes"].push_back({{"children", {i + 1, i + 1}}});
  document["nodes"].push_back({{"mesh", 0}});
  TempDir dir;
  WriteFile(dir.Join("ship.gltf"), document.dump());
  ToolRun run = RunTmdtool(dir.path(), {"import", "ship.gltf", "out/ship.rsd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tmdtool: ship.gltf: the scene would make 16777216 triangles, more than the limit of "
            "10000000 (--max-triangles)\n");
  EXPECT_EQ(run.out, "");
  // The output directory is missing as well, so the count must be refused before the import starts
  // on its output.
  EXPECT_FALSE(fs::exists(dir.Join("out")));
}

}  // namespace
}  // namespace tamrosk2::tmdtool

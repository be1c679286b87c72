// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool import hands a model file to the one reader its name says: each refusal one message,
// a non-zero exit status and no file written; and each reader counts the triangles a model
// would make before it makes any.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"
#include "tmdtool/import/model_fixture.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

// A unit cube, its six faces quadrilaterals: 12 triangles.
const std::string kCubeObj = ObjCube(false);

// One triangle in COLLADA, which Assimp reads as a .dae file.
const char kTriangleDae[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
    "<library_geometries><geometry id=\"g\"><mesh>\n"
    "<source id=\"p\"><float_array id=\"a\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>\n"
    "<technique_common><accessor source=\"#a\" count=\"3\" stride=\"3\"><param name=\"X\" "
    "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
    "</accessor></technique_common></source>\n"
    "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
    "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p>"
    "</triangles>\n</mesh></geometry></library_geometries>\n"
    "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\" name=\"tri\"><instance_geometry "
    "url=\"#g\"/></node></visual_scene></library_visual_scenes>\n"
    "<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";

const char kFormats[] = "import reads .gltf, .glb, .obj, .fbx, .dae, .3ds and .ply files\n";

TEST(ImportReaders, AModelIsReadOnlyByTheReaderItsNameNames) {
  struct Case {
    const char* file;  // in models/, run from the directory above
    std::string bytes;
    std::vector<std::string> options;
    int status;
    std::string message;  // the start of standard error, or all of it ending in "\n"
  };
  const std::string cube = kCubeObj, dae = kTriangleDae;
  const Case cases[] = {
      {"ship.blend",
       cube,
       {},
       1,
       "tmdtool: models/ship.blend: not a model file that can be imported; " +
           std::string(kFormats)},
      {"cube",
       cube,
       {},
       1,
       "tmdtool: models/cube: not a model file that can be imported; " + std::string(kFormats)},
      // Each claims a format the reader of its name does not find in it.
      {"cube.fbx", cube, {}, 1, "tmdtool: models/cube.fbx: not a model file that can be read ("},
      {"cube.dae", cube, {}, 1, "tmdtool: models/cube.dae: not a model file that can be read ("},
      {"tri.3ds", dae, {}, 1, "tmdtool: models/tri.3ds: not a model file that can be read ("},
      {"tri.fbx", dae, {}, 1, "tmdtool: models/tri.fbx: not a model file that can be read ("},
      {"cube.ply", cube, {}, 1, "tmdtool: models/cube.ply: not a model file that can be read ("},
      // Which Assimp read by their contents, glTF's readers failing them.
      {"cube.glb", cube, {}, 1, "tmdtool: models/cube.glb: "},
      {"tri.gltf", dae, {}, 1, "tmdtool: models/tri.gltf: "},
      {"cube.obj",
       "mtllib ../x.mtl\n" + cube,
       {},
       1,
       "tmdtool: models/cube.obj: material file \"../x.mtl\" lies outside the model's folder\n"},
      {"cube.obj",
       cube,
       {"--max-triangles", "11"},
       1,
       "tmdtool: models/cube.obj: the scene would make 12 triangles, more than the limit of 11 "
       "(--max-triangles)\n"},
      {"c.fbx",
       "",
       {"--max-triangles", "11"},
       1,
       "tmdtool: models/c.fbx: the scene would make 12 triangles, more than the limit of 11 "
       "(--max-triangles)\n"},
      {"cube.obj",
       cube,
       {"--max-triangles", "0"},
       2,
       "tmdtool: --max-triangles takes a whole number from 1 to 2147483647, not \"0\"; see "
       "tmdtool import --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (" " + c.bytes.substr(0, 20)));
    TempDir dir;
    WriteFile(dir.Join("x.mtl"), "newmtl a\n");
    fs::create_directory(dir.Join("models"));
    if (c.bytes.empty()) {
      fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "tests/tmdtool/data/cube_zup.fbx",
               dir.Join(std::string("models/") + c.file));
    } else {
      WriteFile(dir.Join(std::string("models/") + c.file), c.bytes);
    }
    std::vector<std::string> args = {"import", std::string("models/") + c.file, "out/m.rsd"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunTmdtool(dir.path(), args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(dir.Join("out")));
  }
}

TEST(ImportReaders, TheExtensionInAnyCaseAndTheLimitAtTheCount) {
  TempDir dir;
  WriteFile(dir.Join("CUBE.OBJ"), kCubeObj);
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "tests/tmdtool/data/cube_zup.fbx", dir.Join("c.FBX"));
  for (const char* model : {"CUBE.OBJ", "c.FBX"}) {
    ToolRun run = RunTmdtool(dir.path(), {"import", model, "out/m.rsd", "--max-triangles=12"});
    EXPECT_EQ(run.status, 0) << model << ": " << run.err;
    EXPECT_NE(run.out.find("6 quadrilaterals"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool

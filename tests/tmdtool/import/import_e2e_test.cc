// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool import on small model files written here: the RSD sets it writes, byte for byte
// where they are short, linked by the real tamrosk2 and checked and drawn by tmdtool.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <filesystem>

#include "support/test_support.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/import/model_fixture.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::FileExists;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::RunTamrosk2;
using tamrosk2::testing::TempDir;
using tamrosk2::testing::U32;
using tamrosk2::testing::WriteFile;

namespace fs = std::filesystem;

// A unit cube: red sides, green top and bottom.
const std::string kCubeObj = ObjCube(true);
const char kCubeMtl[] = "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\n";

// A w x h texture in four colours: red, green, blue and white quarters.
RgbaImage Quarters(int w, int h) {
  RgbaImage image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool right = x >= w / 2, low = y >= h / 2;
      uint8_t r = !right || low ? 255 : 0, g = right && !low ? 255 : (low && right ? 255 : 0);
      uint8_t b = low ? 255 : 0;
      if (low && !right) r = 0, g = 0;
      image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    }
  }
  return image;
}

std::string Png(const RgbaImage& image) {
  std::vector<uint8_t> png = EncodePngRgba(image);
  return std::string(png.begin(), png.end());
}

std::string Jpeg(const RgbaImage& image) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, image.rgba.data(), image.width, image.width * 4, image.height,
                        TJPF_RGBA, &out, &size, TJSAMP_444, 95, 0),
            0);
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

// A cube whose six faces each show the whole texture; `repeat` moves the texture coordinates
// of every face by that many whole repeats.
std::string TexturedCubeObj(int repeat, float straddle = 0) {
  std::string r = std::to_string(repeat), r1 = std::to_string(repeat + 1);
  std::string obj =
      "mtllib cube.mtl\no Cube\n"
      "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
      "vt " +
      r + " " + r + "\nvt " + r1 + " " + r + "\nvt " + r1 + " " + r1 + "\nvt " + r + " " +
      std::to_string(repeat + 1 + straddle) +
      "\n"
      "usemtl tex\n";
  for (const char* face : {"5 6 7 8", "2 1 4 3", "1 5 8 4", "6 2 3 7", "8 7 3 4", "1 2 6 5"}) {
    int corners[4];
    std::sscanf(face, "%d %d %d %d", &corners[0], &corners[1], &corners[2], &corners[3]);
    obj += "f";
    for (int k = 0; k < 4; ++k)
      obj += " " + std::to_string(corners[k]) + "/" + std::to_string(k + 1);
    obj += "\n";
  }
  return obj;
}

// The textured cube with its MTL file naming `texture`, which holds `bytes`.
void WriteTexturedCube(const TempDir& dir, const std::string& texture, const std::string& bytes) {
  WriteFile(dir.Join("cube.obj"), TexturedCubeObj(0));
  WriteFile(dir.Join("cube.mtl"), "newmtl tex\nKd 1 1 1\nmap_Kd " + texture + "\n");
  WriteFile(dir.Join(texture), bytes);
}

// Runs import, then links the set and checks the TMD file; returns the import's run.
ToolRun ImportAndLink(const TempDir& dir, const std::vector<std::string>& args,
                      const std::string& rsdName) {
  ToolRun run = RunTmdtool(dir.path(), args);
  if (run.status != 0) return run;
  EXPECT_EQ(RunTamrosk2(dir.path(), {"-o", "model.tmd", rsdName}).status, 0) << rsdName;
  ToolRun check = RunTmdtool(dir.path(), {"check", "model.tmd"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find(": 0 errors, 0 warnings"), std::string::npos) << check.out;
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The MAT file's material lines, without the header, comment and count lines.
std::vector<std::string> MaterialLines(const std::string& mat) {
  std::vector<std::string> lines = Lines(mat);
  return std::vector<std::string>(lines.begin() + 3, lines.end());
}

TEST(Import, ObjCubeIsOneSetOfQuadrilateralsWoundClockwiseOnTheTargetScreen) {
  TempDir dir;
  WriteFile(dir.Join("cube.obj"), kCubeObj);
  WriteFile(dir.Join("cube.mtl"), kCubeMtl);
  ToolRun run = ImportAndLink(dir, {"import", "cube.obj", "out/cube.rsd"}, "out\\cube");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "tmdtool import: cube.obj -> 1 RSD set\n"
            "  scale 1024 (the largest coordinate becomes 1024)\n"
            "  out/cube.rsd: 8 vertices, 6 normals, 0 triangles, 6 quadrilaterals, 0 lines, "
            "1 group\n"
            "  0 textures: 0 frame-buffer words of images, 0 CLUT rows\n");
  EXPECT_EQ(ReadFile(dir.Join("out/cube.rsd")),
            "@RSD940102\n# written by tmdtool import from cube.obj\n"
            "PLY=cube.ply\nMAT=cube.mat\nGRP=cube.grp\nNTEX=0\n");
  // Half a turn about X: the front face (+Z, facing the viewer) lies at -Z, its normal toward
  // the viewer; (0, 1, 2) runs clockwise on a screen whose Y runs down.
  EXPECT_EQ(ReadFile(dir.Join("out/cube.ply")),
            "@PLY940102\n# vertices normals polygons\n8 6 6\n# vertices\n"
            "1024 1024 -1024\n-1024 1024 -1024\n1024 -1024 -1024\n-1024 -1024 -1024\n"
            "-1024 1024 1024\n1024 1024 1024\n-1024 -1024 1024\n1024 -1024 1024\n"
            "# normals\n0 0 -1\n0 0 1\n-1 0 0\n1 0 0\n0 -1 0\n0 1 0\n"
            "# polygons: kind (0 triangle, 1 quadrilateral, 2 line), vertices, normals\n"
            "1 0 1 2 3 0 0 0 0\n1 4 5 6 7 1 1 1 1\n1 1 4 3 6 2 2 2 2\n1 5 0 7 2 3 3 3 3\n"
            "1 2 3 7 6 4 4 4 4\n1 5 4 0 1 5 5 5 5\n");
  EXPECT_EQ(ReadFile(dir.Join("out/cube.mat")),
            "@MAT940102\n# polygon, flags (1 unlit, 2 double-sided), shading, material, values\n"
            "6\n0 0 F C 255 0 0\n1 0 F C 255 0 0\n2 0 F C 255 0 0\n3 0 F C 255 0 0\n"
            "4 0 F C 0 255 0\n5 0 F C 0 255 0\n");
  EXPECT_EQ(ReadFile(dir.Join("out/cube.grp")),
            "@GRP940102\n# groups: name, description lines, polygons; then their range\n"
            "1\nCube 1 6\n0-5\n");
  // Only the finished files are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Join("out")), fs::directory_iterator()), 4);

  // Seen from the front, the front face is lit by the light from the viewer's side.
  ASSERT_EQ(RunTmdtool(dir.path(), {"render", "model.tmd", "front.png", "--view", "front"}).status,
            0);
  std::string png = ReadFile(dir.Join("front.png"));
  Picture picture = DecodePng(AsBytes(png));
  size_t centre = (size_t(picture.height / 2) * picture.width + picture.width / 2) * 3;
  EXPECT_GT(picture.rgb[centre], 200);  // lit red, not the 30 % of a face turned away
  EXPECT_EQ(picture.rgb[centre + 1], 0);
}

TEST(Import, FbxUpAxisAndUnitAreTakenIntoAccount) {
  // The cube above, written as FBX with Z up, front -Y and 2.5 cm a unit: its red front face
  // (+Z in the file) is the top.
  TempDir dir;
  fs::copy(fs::path(TAMROSK2_SOURCE_DIR) / "tests/tmdtool/data/cube_zup.fbx", dir.Join("c.fbx"));
  ToolRun run = ImportAndLink(dir, {"import", "c.fbx", "c.rsd", "--scale", "4000"}, "c");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> ply = Lines(ReadFile(dir.Join("c.ply")));
  ASSERT_GT(ply.size(), 22u);
  EXPECT_EQ(std::vector<std::string>(ply.begin() + 4, ply.begin() + 8),
            (std::vector<std::string>{"100 -100 -100", "-100 -100 -100", "100 -100 100",
                                      "-100 -100 100"}));
  EXPECT_EQ(ply[13], "0 -1 0");  // the first face's normal: up
  EXPECT_EQ(MaterialLines(ReadFile(dir.Join("c.mat")))[0], "0 0 F C 255 0 0");
}

TEST(Import, GltfColoursUnlitAndDoubleSidedMaterials) {
  // Three triangles facing +Z: vertex colours (linear 0.5 is sRGB 188), an unlit material and
  // a double-sided one. The last two corners change places on the way.
  GltfMesh coloured{{0, 0, 0, 1, 0, 0, 0, 1, 0},
                    {1, 0, 0, 1, 0, 0.5f, 0, 1, 0, 0, 1, 1},
                    {},
                    {0, 1, 2},
                    0,
                    "coloured node"};
  GltfMesh unlit{{2, 0, 0, 3, 0, 0, 2, 1, 0}, {}, {}, {0, 1, 2}, 1, "unlit#1"};
  GltfMesh twoSided{{4, 0, 0, 5, 0, 0, 4, 1, 0}, {}, {}, {0, 1, 2}, 2, "two"};
  std::string materials =
      "[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,1,1]}},"
      "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.5,0.5,0.5,1]},"
      "\"extensions\":{\"KHR_materials_unlit\":{}}},"
      "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0,1,1]},\"doubleSided\":true}]";
  TempDir dir;
  WriteFile(dir.Join("scene.gltf"), Gltf({coloured, unlit, twoSided}, materials,
                                         "\"extensionsUsed\":[\"KHR_materials_unlit\"],"));
  ToolRun run = ImportAndLink(dir, {"import", "scene.gltf", "scene.rsd", "--triangles"}, "scene");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(MaterialLines(ReadFile(dir.Join("scene.mat"))),
            (std::vector<std::string>{"0 0 F G 255 0 0 0 0 255 0 188 0",  // lit, vertex colours
                                      "1 1 F C 188 188 188",              // unlit
                                      "2 2 F C 0 0 255"}));               // double-sided
  // Each node is a group, named without blanks and '#'.
  std::vector<std::string> grp = Lines(ReadFile(dir.Join("scene.grp")));
  EXPECT_EQ(std::vector<std::string>(grp.begin() + 2, grp.end()),
            (std::vector<std::string>{"3", "coloured_node 1 1", "0", "unlit_1 1 1", "1", "two 1 1",
                                      "2"}));
  // --unlit draws every polygon in its colours: the vertex colours become Gouraud colours.
  ASSERT_EQ(ImportAndLink(dir, {"import", "scene.gltf", "scene.rsd", "--unlit"}, "scene").status,
            0);
  EXPECT_EQ(MaterialLines(ReadFile(dir.Join("scene.mat")))[0], "0 1 G G 255 0 0 0 0 255 0 188 0");
}

TEST(Import, AMirroringNodeKeepsItsFacesFacingOutward) {
  // The same triangle, counter-clockwise seen from +Z in its mesh, once as it is and once
  // mirrored in X by its node (which turns its corners clockwise seen from +Z): both still
  // face +Z, the viewer in the target, normal (0, 0, -1), corners clockwise on the screen.
  GltfMesh plain{{0, 0, 0, 0, 1, 0, -1, 0, 0}, {}, {}, {0, 1, 2}, 0, "plain"};
  GltfMesh mirrored{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 2}, 0, "mirrored",
                    ",\"scale\":[-1,1,1]"};
  for (const GltfMesh& mesh : {plain, mirrored}) {
    TempDir dir;
    WriteFile(dir.Join("t.gltf"), Gltf({mesh}, "[{}]"));
    ASSERT_EQ(ImportAndLink(dir, {"import", "t.gltf", "t.rsd", "--scale", "100"}, "t").status, 0);
    std::vector<std::string> ply = Lines(ReadFile(dir.Join("t.ply")));
    ASSERT_EQ(ply.size(), 11u) << mesh.nodeName;
    EXPECT_EQ(ply[8], "0 0 -1") << mesh.nodeName;
    int v[3];
    ASSERT_EQ(std::sscanf(ply[10].c_str(), "0 %d %d %d", &v[0], &v[1], &v[2]), 3);
    EXPECT_EQ(ply[4 + v[0]] + ", " + ply[4 + v[1]] + ", " + ply[4 + v[2]],
              "0 0 0, -100 0 0, 0 -100 0")
        << mesh.nodeName;
  }
}

TEST(Import, QuadDominantGridBecomesQuadrilateralsOrTrianglesOnRequest) {
  TempDir dir;
  WriteFile(dir.Join("grid.obj"), ObjGrid(3));
  ToolRun run = ImportAndLink(dir, {"import", "grid.obj", "grid.rsd"}, "grid");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("16 vertices, 1 normal, 0 triangles, 9 quadrilaterals"), std::string::npos)
      << run.out;
  run = ImportAndLink(dir, {"import", "grid.obj", "grid.rsd", "--triangles"}, "grid");
  EXPECT_NE(run.out.find("16 vertices, 1 normal, 18 triangles, 0 quadrilaterals"),
            std::string::npos)
      << run.out;
}

TEST(Import, LinesBecomeLinePrimitivesAndPointsAreReportedAsLeftOut) {
  TempDir dir;
  WriteFile(dir.Join("wire.obj"), "o wire\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 3\np 2\n");
  ToolRun run = ImportAndLink(dir, {"import", "wire.obj", "wire.rsd"}, "wire");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 triangle, 0 quadrilaterals, 1 line, 1 group\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("left out: 1 point of mesh"), std::string::npos) << run.out;
  std::vector<std::string> ply = Lines(ReadFile(dir.Join("wire.ply")));
  EXPECT_EQ(ply.back().substr(0, 2), "2 ");  // the line's polygon: kind 2
}

TEST(Import, ConcaveOrFoldedPairsStayTriangles) {
  TempDir dir;
  // An arrowhead (concave) and a square folded along its diagonal.
  WriteFile(dir.Join("shapes.obj"),
            "v 0 0 0\nv 4 0 0\nv 2 1 0\nv 2 4 0\n"
            "f 1 3 4\nf 1 2 3\n"
            "v 10 0 0\nv 14 0 0\nv 14 4 2\nv 10 4 0\n"
            "f 5 6 8\nf 6 7 8\n");
  ToolRun run = ImportAndLink(dir, {"import", "shapes.obj", "shapes.rsd"}, "shapes");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("4 triangles, 0 quadrilaterals"), std::string::npos) << run.out;
}

TEST(Import, ASetBeyondSixteenBitIndicesIsCutIntoSeveral) {
  TempDir dir;
  WriteFile(dir.Join("big.obj"), ObjGrid(260));  // 67,081 vertices
  ToolRun run = ImportAndLink(dir, {"import", "big.obj", "big.rsd"}, "big_01");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("-> 2 RSD sets"), std::string::npos) << run.out;
  EXPECT_FALSE(FileExists(dir.Join("big.rsd")));
  // Both link, together too.
  EXPECT_EQ(RunTamrosk2(dir.path(), {"-o", "both.tmd", "big_00", "big_01"}).status, 0);
  ToolRun check = RunTmdtool(dir.path(), {"check", "both.tmd"});
  EXPECT_NE(check.out.find("2 objects, 67600 packets: 0 errors"), std::string::npos) << check.out;
}

TEST(Import, SplitMakesASetOfEachTopLevelNode) {
  GltfMesh a{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 2}, 0, "a"};
  GltfMesh b{{2, 0, 0, 3, 0, 0, 2, 1, 0}, {}, {}, {0, 1, 2}, 0, "b"};
  TempDir dir;
  WriteFile(dir.Join("two.gltf"), Gltf({a, b}, "[{}]"));
  ToolRun run = ImportAndLink(dir, {"import", "two.gltf", "two.rsd", "--split"}, "two_01");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  two_00.rsd: 3 vertices, 1 normal, 1 triangle"), std::string::npos);
  EXPECT_NE(run.out.find("  two_01.rsd: 3 vertices, 1 normal, 1 triangle"), std::string::npos);
}

TEST(Import, TexturedCubeGetsATimImageInTheRegionAndCoordinatesFromTheImagesCorner) {
  TempDir dir;
  WriteTexturedCube(dir, "quarters.png", Png(Quarters(32, 32)));
  ToolRun run = ImportAndLink(dir, {"import", "cube.obj", "out/cube.rsd"}, "out\\cube");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  1 texture: 256 frame-buffer words of images, 1 CLUT row\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(ReadFile(dir.Join("out/cube.rsd")).find("NTEX=1\nTEX[0]=cube_t0.tim\n"),
            std::string::npos);
  // Four colours: a 4-bit image, 8 words x 32 lines at the region's corner, its CLUT in the
  // region's bottom row.
  std::string tim = ReadFile(dir.Join("out/cube_t0.tim"));
  ASSERT_GE(tim.size(), 20u);
  EXPECT_EQ(tim.substr(0, 8), U32(0x10) + U32(8));
  EXPECT_EQ(tim.substr(12, 8), Bytes({0x40, 0x01, 0xFF, 0x01, 16, 0, 1, 0}));  // CLUT (320, 511)
  EXPECT_EQ(tim.substr(56, 8), Bytes({0x40, 0x01, 0, 0, 8, 0, 32, 0}));        // image (320, 0)
  // Each face spans the image, 0 to 31 from its corner, the OBJ face's bottom left corner
  // (v = 0) on the image's bottom row. The corners come in the target's order: the OBJ face's
  // corners 1, 0, 2 and 3 (bottom right, bottom left, top right, top left).
  std::vector<std::string> mat = MaterialLines(ReadFile(dir.Join("out/cube.mat")));
  ASSERT_EQ(mat.size(), 6u);
  EXPECT_EQ(mat[0], "0 0 F T 0 31 31 0 31 31 0 0 0");

  // Drawn with its texture: the committed picture.
  ASSERT_EQ(RunTmdtool(dir.path(), {"render", "model.tmd", "cube.png", "--tim", "out/cube_t0.tim",
                                    "--size", "128"})
                .status,
            0);
  EXPECT_EQ(ReadFile(dir.Join("cube.png")),
            ReadFile(std::string(TAMROSK2_SOURCE_DIR) + "/tests/tmdtool/data/import_cube.png"))
      << "the picture differs from tests/tmdtool/data/import_cube.png";

  // A texture named by a path of the author's machine is found beside the model.
  WriteFile(dir.Join("cube.mtl"), "newmtl tex\nmap_Kd C:\\work\\quarters.png\n");
  run = ImportAndLink(dir, {"import", "cube.obj", "out/cube.rsd"}, "out\\cube");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.Join("out/cube_t0.tim")), tim);

  // A JPEG texture instead, with more than 256 colours: a 16-bit image without a CLUT.
  WriteFile(dir.Join("cube.mtl"), "newmtl tex\nKd 1 1 1\nmap_Kd quarters.jpg\n");
  RgbaImage gradient = Quarters(32, 32);
  for (size_t i = 0; i < gradient.PixelCount(); ++i) {
    gradient.rgba[4 * i] = uint8_t(i % 32 * 8);
    gradient.rgba[4 * i + 1] = uint8_t(i / 32 * 8);
  }
  WriteFile(dir.Join("quarters.jpg"), Jpeg(gradient));
  run = ImportAndLink(dir, {"import", "cube.obj", "out/cube.rsd"}, "out\\cube");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.Join("out/cube_t0.tim")).substr(0, 8), U32(0x10) + U32(2));
}

TEST(Import, GltfTextureCoordinatesCountFromTheImagesTopRow) {
  // glTF puts v = 0 at the image's top row: the corner at the top left of the triangle is
  // texel (0, 0).
  GltfMesh mesh{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 1, 1, 0, 0}, {0, 1, 2}, 0, "t"};
  std::string png = Png(Quarters(32, 32));
  TempDir dir;
  WriteFile(dir.Join("t.gltf"),
            Gltf({mesh}, "[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}]",
                 "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"data:image/png;base64," +
                     Base64(png) + "\"}],"));
  ToolRun run = ImportAndLink(dir, {"import", "t.gltf", "t.rsd"}, "t");
  ASSERT_EQ(run.status, 0) << run.err;
  // Corners in the target's order: bottom left, top left, bottom right.
  EXPECT_EQ(MaterialLines(ReadFile(dir.Join("t.mat")))[0], "0 0 F T 0 0 31 0 0 31 31 0 0");
}

TEST(Import, TilingCoordinatesMoveByWholeRepeatsAndAStraddlingFaceIsRefused) {
  TempDir dir;
  WriteTexturedCube(dir, "quarters.png", Png(Quarters(32, 32)));
  ASSERT_EQ(ImportAndLink(dir, {"import", "cube.obj", "a.rsd"}, "a").status, 0);
  // Mapped to [3, 4] and [-2, -1]: the same coordinates.
  for (int repeat : {3, -2}) {
    WriteFile(dir.Join("cube.obj"), TexturedCubeObj(repeat));
    ToolRun run = ImportAndLink(dir, {"import", "cube.obj", "b.rsd"}, "b");
    ASSERT_EQ(run.status, 0) << repeat << ": " << run.err;
    EXPECT_EQ(ReadFile(dir.Join("b.mat")), ReadFile(dir.Join("a.mat"))) << repeat;
  }
  // One corner half a repeat further: the faces straddle two repeats.
  WriteFile(dir.Join("cube.obj"), TexturedCubeObj(0, 0.5f));
  ToolRun run = RunTmdtool(dir.path(), {"import", "cube.obj", "c.rsd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tmdtool: mesh \"Cube\": triangle 1 spans more than one repeat of its texture (v, "
            "from the image's top row, from -0.5 to 1); --clamp-uv clamps such faces\n");
  EXPECT_FALSE(FileExists(dir.Join("c.rsd")));
  run = ImportAndLink(dir, {"import", "cube.obj", "c.rsd", "--clamp-uv"}, "c");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Import, TexturesAreScaledDownToAPageAndPackedOrRefusedWhenTheRegionIsFull) {
  TempDir dir;
  WriteTexturedCube(dir, "big.png", Png(Quarters(512, 300)));
  ToolRun run = ImportAndLink(dir, {"import", "cube.obj", "big.rsd"}, "big");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("note: texture \"big.png\" is 512 x 300 texels, scaled down to 256 x 150 "
                         "to fit a texture page\n"),
            std::string::npos)
      << run.out;
  // The box filter averages: the quarters stay four colours, a 4-bit image 64 words wide.
  EXPECT_EQ(ReadFile(dir.Join("big_t0.tim")).substr(56, 8),
            Bytes({0x40, 0x01, 0, 0, 64, 0, 150, 0}));
  run = RunTmdtool(dir.path(), {"import", "cube.obj", "full.rsd", "--vram", "320,0,32,100"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tmdtool: texture \"big.png\" (64 x 150 frame-buffer words and a CLUT of 16 entries) "
            "does not fit the frame-buffer region 320,0 32x100 beside the larger textures; "
            "--vram X,Y,W,H gives another region\n");
  EXPECT_FALSE(FileExists(dir.Join("full.rsd")));
  EXPECT_FALSE(FileExists(dir.Join("full_t0.tim")));
}

// Bad input: one message, a non-zero exit status, and no file written.
TEST(Import, BadInputWritesNothing) {
  struct Case {
    const char* name;
    std::string model;  // written as the file "model.<extension>", unless empty
    const char* extension;
    std::vector<std::string> options;
    int status;
    const char* message;   // a part of the one message
    std::string mtl = "";  // cube.mtl beside it, with broken.png
  };
  std::vector<Case> cases = {
      {"missing file", "", "obj", {}, 2, "model.obj: cannot be opened"},
      {"not a model", "\x01\x02garbage", "glb", {}, 1, "not a model file that can be read"},
      {"empty scene",
       "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[]}]}",
       "gltf",
       {},
       1,
       "holds no faces and no lines"},
      {"degenerate face",
       "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n",
       "obj",
       {},
       1,
       "triangle 0 has no area"},
      {"scale too large",
       kCubeObj,
       "obj",
       {"--scale", "40000"},
       1,
       "the largest scale that fits is 32767\n"},
      {"huge coordinate",
       "v 0 0 0\nv 1 0 0\nv 1e39 1 0\nf 1 2 3\n",
       "obj",
       {},
       1,
       "not a finite number"},
      {"bad scale", kCubeObj, "obj", {"--scale", "-1"}, 2, "--scale takes a number above 0"},
      {"bad region", kCubeObj, "obj", {"--vram", "900,0,200,10"}, 2, "--vram takes X,Y,W,H"},
      {"missing texture",
       TexturedCubeObj(0),
       "obj",
       {},
       2,
       "texture \"none.png\": none.png: cannot be opened",
       "newmtl tex\nmap_Kd none.png\n"},
      {"broken texture",
       TexturedCubeObj(0),
       "obj",
       {},
       1,
       "texture \"broken.png\": ",
       "newmtl tex\nmap_Kd broken.png\n"},
      {"not an image",
       TexturedCubeObj(0),
       "obj",
       {},
       1,
       "texture \"cube.obj\": not a PNG or JPEG file",
       "newmtl tex\nmap_Kd cube.obj\n"},
      {"nan", "v 0 0 0\nv 1 0 0\nv nan 1 0\nf 1 2 3\n", "obj", {}, 1, "not a finite number"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string file = std::string("model.") + c.extension;
    if (!c.model.empty()) WriteFile(dir.Join(file), c.model);
    if (!c.mtl.empty()) {
      WriteFile(dir.Join("cube.mtl"), c.mtl);
      WriteFile(dir.Join("broken.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "broken");
      WriteFile(dir.Join("cube.obj"), c.model);
    }
    std::vector<std::string> args = {"import", file, "out/model.rsd"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = RunTmdtool(dir.path(), args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_FALSE(fs::exists(dir.Join("out"))) << c.name;
  }
}

TEST(Import, AnOutputThatWouldReplaceTheModelIsRefused) {
  TempDir dir;
  // A Stanford PLY model: its RSD set's PLY file would take its name.
  std::string model =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
      "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  WriteFile(dir.Join("tri.ply"), model);
  ToolRun run = RunTmdtool(dir.path(), {"import", "tri.ply", "tri.rsd"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "tmdtool: tri.ply: is the model file itself, which the import would replace\n");
  EXPECT_EQ(ReadFile(dir.Join("tri.ply")), model);
  EXPECT_FALSE(FileExists(dir.Join("tri.rsd")));
  EXPECT_EQ(ImportAndLink(dir, {"import", "tri.ply", "out/tri.rsd"}, "out\\tri").status, 0);
}

TEST(Import, AnOutputDirectoryThatCannotBeWrittenLeavesNoFile) {
  TempDir dir;
  WriteFile(dir.Join("cube.obj"), kCubeObj);
  WriteFile(dir.Join("out/other.txt"), "kept");
  // A directory where the PLY file's temporary file would go: that file cannot be created.
  fs::create_directories(dir.Join("out/cube.ply.tmdtool-tmp"));
  ToolRun run = RunTmdtool(dir.path(), {"import", "cube.obj", "out/cube.rsd"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("out/cube.ply.tmdtool-tmp: cannot be created"), std::string::npos)
      << run.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Join("out"))) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"cube.ply.tmdtool-tmp", "other.txt"}));
  // A file where the directory should be.
  WriteFile(dir.Join("blocked"), "");
  run = RunTmdtool(dir.path(), {"import", "cube.obj", "blocked/cube.rsd"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("blocked/: the directory cannot be created"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tamrosk2::tmdtool

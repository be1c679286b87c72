// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over form of a model: every field of a model through it and back, the models of the
// importer's tests read and handed over unchanged, a small hand-over pinned byte for byte, and
// every way one can be malformed refused with its one message, before anything is allocated
// for a count the bytes cannot hold.
#include "tmdtool/import/handover.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/memory_file_system.h"
#include "support/test_support.h"
#include "tmdtool/failure_of.h"
#include "tmdtool/import/model_fixture.h"
#include "tmdtool/import/model_reader.h"

namespace tamrosk2::tmdtool::import {
namespace {

using tamrosk2::testing::U32;
using tmdtool::testing::FailureOf;

// A view, not a copy: the string must outlive the decode. The callers below pass temporaries,
// which works because a temporary lives to the end of the full expression that holds the call;
// storing the span first would leave it dangling.
std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Floats compared by their bits: a normal that is not a number goes over as it is.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
// Goes through the float overload for each component, so it is stricter than == in one way too: 0
// and -0 differ here, since their bits are 0x00000000 and 0x80000000.
bool Same(const Vec3<float>& a, const Vec3<float>& b) {
  return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
}

// The size checks are ASSERTs because the loops index both meshes with the size of `a`; on a
// mismatch the function returns before reading past the end of `b`. ASSERT needs a function that
// returns void, and it leaves this function alone, so the caller goes on with its next mesh.
void ExpectSameMesh(const SourceMesh& a, const SourceMesh& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.material, b.material);
  ASSERT_EQ(a.positions.size(), b.positions.size());
  ASSERT_EQ(a.normals.size(), b.normals.size());
  ASSERT_EQ(a.uvs.size(), b.uvs.size());
  ASSERT_EQ(a.colours.size(), b.colours.size());
  for (size_t i = 0; i < a.positions.size(); ++i) EXPECT_TRUE(Same(a.positions[i], b.positions[i]));
  for (size_t i = 0; i < a.normals.size(); ++i) EXPECT_TRUE(Same(a.normals[i], b.normals[i]));
  for (size_t i = 0; i < a.uvs.size(); ++i) {
    EXPECT_TRUE(Same(a.uvs[i].u, b.uvs[i].u) && Same(a.uvs[i].v, b.uvs[i].v));
  }
  // Compared with == and not through Same, so the bitwise rule for values that are not a number
  // does not reach colours.
  for (size_t i = 0; i < a.colours.size(); ++i) EXPECT_EQ(a.colours[i], b.colours[i]);
  EXPECT_EQ(a.triangles, b.triangles);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.points, b.points);
  EXPECT_EQ(a.mirrored, b.mirrored);
}

// Every field of a model, one by one.
void ExpectSameModel(const SourceModel& a, const SourceModel& b) {
  ASSERT_EQ(a.textures.size(), b.textures.size());
  for (size_t i = 0; i < a.textures.size(); ++i) {
    EXPECT_EQ(a.textures[i].name, b.textures[i].name);
    EXPECT_EQ(a.textures[i].path, b.textures[i].path);
    EXPECT_EQ(a.textures[i].besideModel, b.textures[i].besideModel);
    EXPECT_EQ(a.textures[i].bytes, b.textures[i].bytes);
  }
  ASSERT_EQ(a.materials.size(), b.materials.size());
  for (size_t i = 0; i < a.materials.size(); ++i) {
    EXPECT_EQ(a.materials[i].name, b.materials[i].name);
    EXPECT_EQ(a.materials[i].base, b.materials[i].base);
    EXPECT_EQ(a.materials[i].unlit, b.materials[i].unlit);
    EXPECT_EQ(a.materials[i].doubleSided, b.materials[i].doubleSided);
    EXPECT_EQ(a.materials[i].texture, b.materials[i].texture);
  }
  EXPECT_EQ(a.topLevelNames, b.topLevelNames);
  ASSERT_EQ(a.groups.size(), b.groups.size());
  for (size_t g = 0; g < a.groups.size(); ++g) {
    EXPECT_EQ(a.groups[g].name, b.groups[g].name);
    EXPECT_EQ(a.groups[g].topLevel, b.groups[g].topLevel);
    ASSERT_EQ(a.groups[g].meshes.size(), b.groups[g].meshes.size());
    for (size_t m = 0; m < a.groups[g].meshes.size(); ++m)
      ExpectSameMesh(a.groups[g].meshes[m], b.groups[g].meshes[m]);
  }
  EXPECT_EQ(a.notes, b.notes);
}

// A model with every field away from its default.
SourceModel FullModel() {
  SourceModel model;
  // One texture carries bytes and no path, the other paths and no bytes, so both an empty and a
  // filled value of these fields make the trip.
  model.textures = {{"embedded", "", "", {0x89, 'P', 'N', 'G'}},
                    {"C:\\work\\b.png", "dir/b.png", "dir/b.png", {}}};
  // Texture -1 stands for none; 1 is the second texture above, the highest index that two textures
  // allow.
  model.materials = {{"plain", {0.25f, 0.5f, 1}, false, false, -1},
                     {"tex", {1, 1, 1}, true, true, 1}};
  model.topLevelNames = {"root", "second"};
  SourceMesh mesh;
  mesh.name = "mesh";
  mesh.material = 1;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}};  // the last one unused
  // Four entries to match the four positions, since a count that differs is refused. The second
  // normal belongs to a corner in use and is still not a number: the finite rule for corner
  // positions does not extend to normals.
  mesh.normals = {{0, 0, 1}, {NAN, NAN, NAN}, {0, 0, -1}, {0, 1, 0}};
  mesh.uvs = {{0, 0}, {1, 0}, {0, 1}, {INFINITY, 0}};
  mesh.colours = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  mesh.triangles = {0, 1, 2};
  mesh.lines = {0, 2};
  // Points are kept as a mere count, without indices, so there is nothing to check against the
  // positions.
  mesh.points = 5;
  mesh.mirrored = true;
  // Top-level index 1 is "second" in the names above. The mesh is copied in here, so later changes
  // to `mesh` would not reach the model. The default SourceMesh beside it sends empty arrays
  // through the same path, with another mesh before it to show that the reading position stays
  // right.
  model.groups = {{"g0", 1, {mesh, SourceMesh{}}}};
  model.groups[0].meshes[1].name = "empty";
  model.notes = {"left out: 5 points of mesh \"mesh\" (a TMD file has no points)"};
  return model;
}

TEST(HandOver, EveryFieldOfAModelComesBack) {
  SourceModel model = FullModel();
  std::vector<uint8_t> bytes = EncodeModel(model);
  ExpectSameModel(DecodeModel(bytes), model);
}

// The models of the importer's tests, read as the reader child reads them.
TEST(HandOver, TheModelsOfTheImportTestsComeBackAsTheReaderReadThem) {
  using testing::GltfMesh;
  // Binary mode keeps the bytes as they are on platforms that would otherwise translate line ends
  // in the FBX data.
  std::ifstream fbx(std::string(TAMROSK2_SOURCE_DIR) + "/tests/tmdtool/data/cube_zup.fbx",
                    std::ios::binary);
  std::stringstream cube;
  cube << fbx.rdbuf();
  // Twelve colour numbers for three corners make four per corner; the second corner's last one is
  // 0.5, unlike the others. Material 0 is the double-sided one below.
  GltfMesh coloured{{0, 0, 0, 1, 0, 0, 0, 1, 0},
                    {1, 0, 0, 1, 0, 0.5f, 0, 1, 0, 0, 1, 1},
                    {},
                    {0, 1, 2},
                    0,
                    "coloured node"};
  // The scale of -1 along x alone is a reflection, which gives the mesh's mirroring something to
  // carry. Material 1 is the unlit one with the texture.
  GltfMesh textured{{2, 0, 0, 3, 0, 0, 2, 1, 0}, {}, {0, 1, 1, 1, 0, 0}, {0, 1, 2}, 1, "t",
                    ",\"scale\":[-1,1,1]"};
  const std::string materials =
      "[{\"doubleSided\":true},{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}},"
      "\"extensions\":{\"KHR_materials_unlit\":{}}}]";
  // The image is just the eight-byte PNG signature in a data URI: the hand-over moves a texture's
  // bytes, so no pixels are needed here.
  const std::string texture =
      "\"extensionsUsed\":[\"KHR_materials_unlit\"],\"textures\":[{\"source\":0}],"
      "\"images\":[{\"uri\":\"data:image/png;base64," +
      testing::Base64("\x89PNG\r\n\x1a\n") + "\"}],";
  const std::pair<const char*, std::string> models[] = {
      {"grid.obj", testing::ObjGrid(3, "red")},
      {"wire.obj", "o wire\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 3\np 2\n"},
      {"scene.gltf", testing::Gltf({coloured, textured}, materials, texture)},
      {"cube.fbx", cube.str()},
  };
  for (const auto& [name, bytes] : models) {
    // A new file system for each model, so no model can pick up another's files. The material
    // library is seeded each time, whether or not the model names it.
    platform::MemoryFileSystem files;
    files.Seed(name, bytes);
    files.Seed("grid.mtl", "newmtl red\nKd 1 0 0\n");
    SourceModel model = ReadModel(files, name, ReadLimits());
    // Without this, a reader that returned an empty model would pass, as two empty models compare
    // equal.
    ASSERT_FALSE(model.groups.empty()) << name;
    std::vector<uint8_t> handOver = EncodeModel(model);
    // The comparison's failures are reported from inside the helpers, which do not know the model;
    // the trace adds its name.
    SCOPED_TRACE(name);
    ExpectSameModel(DecodeModel(handOver), model);
  }
}

// A failure travels in the same form as a model, and DecodeModel throws it again instead of
// returning. The second sentence has a line break in it, so the message must be carried by length
// and not by line.
TEST(HandOver, AFailureComesBackWithItsStatusAndSentence) {
  for (const Failure& failure :
       {Failure{kExitUsageOrIo, "ship.obj: cannot be opened"},
        Failure{kExitFailedCheck, "ship.fbx: not a model file that can be read (x)\nand more"}}) {
    Failure back = FailureOf([&] { DecodeModel(EncodeFailure(failure)); });
    EXPECT_EQ(back.exitStatus, failure.exitStatus);
    EXPECT_EQ(back.sentence, failure.sentence);
  }
}

// Sent as the raw bits, in the same byte order as U32, so NAN and INFINITY can be written as well.
std::string F32(float value) { return U32(std::bit_cast<uint32_t>(value)); }
// The length comes first and no terminator follows: "g" takes five bytes, the empty string four.
std::string Str(const std::string& text) { return U32(uint32_t(text.size())) + text; }

// The fields of a small hand-over, written out by hand: one material, one top-level node, one
// group of one mesh with one triangle. Each case of the malformed ones changes one field.
struct Small {
  std::string magic = "TKHO";
  // The version is in the low 16 bits and the kind in the high 16. Plain 1 is version 1, kind 0, a
  // model; 1 | 1 << 16 is a failure.
  uint32_t versionAndKind = 1;
  uint32_t textures = 0;
  float red = 1;
  uint8_t flags = 0;
  // Read as signed, so 0xFFFFFFFE is reported as -2. With no textures in this model, even index 0
  // is out of range.
  uint32_t texture = 0xFFFFFFFF;  // -1
  uint32_t topLevel = 0;
  uint32_t material = 0;
  // Changes the count alone; Bytes writes three positions whatever it says. The refusal therefore
  // has to come from the count itself.
  uint32_t positions = 3;
  float firstX = 0;
  uint32_t normals = 0;
  std::string normalBytes = "";
  // Also a count alone, with three indices written after it. At 2 the bytes behind it no longer
  // line up, so the expected message depends on the count being checked before they are read.
  uint32_t triangleIndices = 3;
  uint32_t lastCorner = 2;
  uint8_t mirrored = 0;
  std::string after = "";

  // Mesh fields go in the order name, material, positions, normals, texture coordinates, colours,
  // triangles, lines, points, mirroring. The whole is 157 bytes by default, and the "bytes left"
  // numbers in the refusal messages depend on that: a change to the layout or to a name's length
  // changes them.
  std::string Bytes() const {
    std::string mesh = Str("") + U32(material) + U32(positions) + F32(firstX) + F32(0) + F32(0) +
                       F32(1) + F32(0) + F32(0) + F32(0) + F32(1) + F32(0) + U32(normals) +
                       normalBytes + U32(0) + U32(0) + U32(triangleIndices) + U32(0) + U32(1) +
                       U32(lastCorner) + U32(0) + U32(0) + U32(0) + std::string(1, char(mirrored));
    return magic + U32(versionAndKind) + U32(textures) + U32(1) + Str("m") + F32(red) + F32(1) +
           F32(1) + std::string(1, char(flags)) + U32(texture) + U32(1) + Str("n") + U32(1) +
           Str("g") + U32(topLevel) + U32(1) + mesh + U32(0) + after;
  }
};

TEST(HandOver, ASmallModelIsTheseBytes) {
  SourceModel model;
  model.materials = {{"m", {1, 1, 1}, false, false, -1}};
  model.topLevelNames = {"n"};
  SourceMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.triangles = {0, 1, 2};
  model.groups = {{"g", 0, {mesh}}};
  std::vector<uint8_t> bytes = EncodeModel(model);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Small().Bytes());
  // Decodes the handwritten bytes and not the encoder's, so an error shared by both directions
  // cannot cancel itself out.
  ExpectSameModel(DecodeModel(Span(Small().Bytes())), model);
}

// An array, so joining it to a literal needs a std::string on one side; this is why Case::what is
// a string.
const char kMalformed[] = "the model reader's hand-over is malformed: ";

TEST(HandOver, AHandOverCutShortAnywhereOrWithBytesAfterItsEndIsRefused) {
  const std::string whole = Small().Bytes();
  // Sizes run from 0, the empty hand-over, to one byte short of the whole. The wording after the
  // prefix varies with the place of the cut, so rfind at position 0 checks just that the sentence
  // begins with kMalformed.
  for (size_t size = 0; size < whole.size(); ++size) {
    Failure failure = FailureOf([&] { DecodeModel(Span(whole.substr(0, size))); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << size;
    EXPECT_EQ(failure.sentence.rfind(kMalformed, 0), 0u) << size << ": " << failure.sentence;
  }
  Small longer;
  longer.after = "x";
  EXPECT_EQ(FailureOf([&] { DecodeModel(Span(longer.Bytes())); }).sentence,
            std::string(kMalformed) + "1 bytes after its end");
}

TEST(HandOver, WrongHeadersCountsIndicesAndValuesAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(Small&);
    std::string what;  // after kMalformed
  };
  // The bytes left are counted from behind the count. Textures: 157 less 12 (magic, version and
  // kind, the count) is 145. Positions: the count ends at byte 76, leaving 81. 0x20000000
  // positions of 12 bytes would need 6442450944 bytes, more than 32 bits can hold, so the check
  // must not multiply in 32 bits.
  const Case cases[] = {
      {"magic", [](Small& s) { s.magic = "TKHP"; }, "it does not begin with TKHO"},
      {"version", [](Small& s) { s.versionAndKind = 2; }, "version 2, not 1"},
      {"kind", [](Small& s) { s.versionAndKind = 1 | 2 << 16; }, "kind 2"},
      {"textures", [](Small& s) { s.textures = 0xFFFFFFFF; },
       "textures: 4294967295 do not fit the 145 bytes left"},
      {"positions", [](Small& s) { s.positions = 0x20000000; },
       "positions: 536870912 do not fit the 81 bytes left"},
      {"normals", [](Small& s) { s.normals = 1, s.normalBytes = F32(0) + F32(0) + F32(1); },
       "normals: 1 for 3 positions"},
      {"index", [](Small& s) { s.lastCorner = 3; }, "triangles: index 3 of 3 positions"},
      {"part of a triangle", [](Small& s) { s.triangleIndices = 2; }, "triangles: 2 indices"},
      {"material", [](Small& s) { s.material = 1; }, "material 1 of 1"},
      {"texture", [](Small& s) { s.texture = 0; }, "texture 0 of 0"},
      {"texture below -1", [](Small& s) { s.texture = 0xFFFFFFFE; }, "texture -2 of 0"},
      {"top-level node", [](Small& s) { s.topLevel = 1; }, "top-level node 1 of 1"},
      {"corner at infinity", [](Small& s) { s.firstX = INFINITY; },
       "a corner's position is not a finite number"},
      {"colour", [](Small& s) { s.red = NAN; }, "a material's colour is not a finite number"},
      {"flags", [](Small& s) { s.flags = 4; }, "a material's flags are 4"},
      {"mirrored", [](Small& s) { s.mirrored = 2; }, "a mesh's mirroring is 2"},
  };
  for (const Case& c : cases) {
    // Starts from the valid hand-over each time, so a case differs from it by its own change and
    // the message can be put down to that.
    Small small;
    c.change(small);
    Failure failure = FailureOf([&] { DecodeModel(Span(small.Bytes())); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << c.name;
    EXPECT_EQ(failure.sentence, kMalformed + c.what) << c.name;
  }
  // A string longer than any name, a failure of another status or without a message.
  const std::pair<std::string, std::string> others[] = {
      {"TKHO" + U32(1 | 1 << 16) + U32(1) + U32((1 << 20) + 1), "a string of 1048577 bytes"},
      {"TKHO" + U32(1 | 1 << 16) + U32(3) + Str("x"), "exit status 3"},
      {"TKHO" + U32(1 | 1 << 16) + U32(1) + Str(""), "a failure without a message"},
  };
  // These are failures, not models: after the header come the exit status and the message. The
  // first announces 1048577 bytes, one above 1 << 20, and has none behind it; the expected message
  // shows that the limit is checked before the bytes left.
  for (const auto& other : others) {
    EXPECT_EQ(FailureOf([&] { DecodeModel(Span(other.first)); }).sentence,
              kMalformed + other.second);
  }
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import

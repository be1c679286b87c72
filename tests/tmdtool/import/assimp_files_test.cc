// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's reads and writes through the file system it is given: a model, its MTL file
// and its texture held in memory, a failed write that takes back the directory it made, the
// names Assimp asks for found only as they are spelt, and only inside the model's folder.
#include "tmdtool/import/assimp_files.h"

#include <gtest/gtest.h>

#include <assimp/IOStream.hpp>
#include <cstring>

#include "platform/memory_file_system.h"
#include "support/test_support.h"
#include "tmdtool/failure_of.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/import/assimp_reader.h"
#include "tmdtool/import/import.h"

namespace tamrosk2::tmdtool::import {
namespace {

using tmdtool::testing::FailureOf;

const char kQuadObj[] =
    "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl tex\nf 1/1 2/2 3/3 4/4\n";
const char kQuadMtl[] = "newmtl tex\nmap_Kd quad.png\n";

std::string QuadPng() {
  std::vector<uint8_t> png = EncodePng(Picture{8, 8, std::vector<uint8_t>(8 * 8 * 3, 0x80)});
  return std::string(png.begin(), png.end());
}

ImportOptions QuadOptions(const std::string& model, const std::string& output = "out/quad.rsd") {
  ImportOptions options;
  options.model = model;
  options.output = output;
  return options;
}

TEST(AssimpFiles, TheModelItsMaterialsAndItsTextureComeFromTheFileSystemGiven) {
  platform::MemoryFileSystem files;
  files.Seed("models/quad.obj", kQuadObj);
  files.Seed("models/quad.mtl", kQuadMtl);
  files.Seed("models/quad.png", QuadPng());
  StringSink out;
  RunImport(QuadOptions("models/quad.obj"), files, out);
  EXPECT_NE(out.text().find("  1 texture: "), std::string::npos) << out.text();
  for (const char* name : {"quad.rsd", "quad.ply", "quad.mat", "quad.grp", "quad_t0.tim"}) {
    EXPECT_TRUE(files.Exists(std::string("out/") + name)) << name;
  }

  // A file that cannot be created: nothing is left, not even the directory made for it.
  platform::MemoryFileSystem failing;
  failing.Seed("quad.obj", kQuadObj);
  failing.Seed("quad.mtl", kQuadMtl);
  failing.Seed("quad.png", QuadPng());
  failing.FailOn("out/quad.ply.tmdtool-tmp");
  StringSink none;
  Failure failure = FailureOf([&] { RunImport(QuadOptions("quad.obj"), failing, none); });
  EXPECT_EQ(failure.exitStatus, kExitUsageOrIo);
  EXPECT_EQ(failure.sentence, "out/quad.ply.tmdtool-tmp: cannot be created");
  EXPECT_EQ(none.text(), "");
  EXPECT_EQ(failing.KindOf("out"), platform::FileKind::kNone);
}

// The file layer finds a name in another case where the exact one is missing; Assimp's own
// reads never did, so the files it asks for are not looked up so either.
TEST(AssimpFiles, TheFilesAssimpAsksForAreFoundByTheirExactNames) {
  tamrosk2::testing::TempDir dir;
  tamrosk2::testing::WriteFile(dir.Join("quad.obj"), kQuadObj);
  tamrosk2::testing::WriteFile(dir.Join("Quad.MTL"), kQuadMtl);
  std::string refused;
  std::unique_ptr<Assimp::IOSystem> io =
      AssimpFiles(platform::RealFiles(), dir.Join("quad.obj"), refused);
  EXPECT_TRUE(io->Exists(dir.Join("quad.obj").c_str()));
  EXPECT_FALSE(io->Exists(dir.Join("quad.mtl").c_str()));
  EXPECT_EQ(io->Open(dir.Join("quad.mtl").c_str(), "rb"), nullptr);
  EXPECT_EQ(io->Open(dir.Join("quad.obj").c_str(), "wb"), nullptr) << "it writes nothing";
  Assimp::IOStream* stream = io->Open(dir.Join("Quad.MTL").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->FileSize(), sizeof kQuadMtl - 1);
  char text[7] = {};
  EXPECT_EQ(stream->Seek(7, aiOrigin_SET), aiReturn_SUCCESS);
  EXPECT_EQ(stream->Read(text, 3, 2), 2u);
  EXPECT_EQ(std::string(text, 6), "tex\nma");
  EXPECT_EQ(stream->Seek(static_cast<size_t>(-4), aiOrigin_END), aiReturn_SUCCESS);
  EXPECT_EQ(stream->Tell(), sizeof kQuadMtl - 5);
  EXPECT_EQ(stream->Read(text, 3, 2), 1u) << "whole elements only";
  io->Close(stream);

  // The quad comes without its material, as it always did.
  StringSink out;
  RunImport(QuadOptions(dir.Join("quad.obj"), dir.Join("out/quad.rsd")), platform::RealFiles(),
            out);
  EXPECT_NE(out.text().find("  0 textures: "), std::string::npos) << out.text();
}

TEST(AssimpFiles, OnlyTheModelAndTheFilesBelowItsFolderAreOpened) {
  platform::MemoryFileSystem files;
  for (const char* name : {"models/m.gltf", "models/tex/a.bin", "x.bin", "other/x.bin"}) {
    files.Seed(name, "data");
  }
  std::string refused;
  std::unique_ptr<Assimp::IOSystem> io = AssimpFiles(files, "models/m.gltf", refused);
  EXPECT_TRUE(io->Exists("models/m.gltf"));
  EXPECT_TRUE(io->Exists("models/tex/a.bin"));
  EXPECT_EQ(refused, "");
  EXPECT_EQ(io->Open("models/../x.bin", "rb"), nullptr);
  EXPECT_EQ(refused, "../x.bin");
  EXPECT_FALSE(io->Exists("other/x.bin"));
  EXPECT_EQ(refused, "../x.bin") << "the first name refused is kept";
  for (const char* name : {"other/x.bin", "/x.bin", "models/file:x.bin", "models/"}) {
    std::string first;
    std::unique_ptr<Assimp::IOSystem> fresh = AssimpFiles(files, "models/m.gltf", first);
    EXPECT_FALSE(fresh->Exists(name)) << name;
    EXPECT_NE(first, "") << name;
  }
}

// A triangle in glTF whose buffer is the file `uri`; its 36 bytes are in Buffer().
std::string ExternalBufferGltf(const std::string& uri) {
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":"
         "{\"POSITION\":0}}]}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,"
         "\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]}],"
         "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
         "\"buffers\":[{\"byteLength\":36,\"uri\":\"" +
         uri + "\"}]}";
}

std::string Buffer() {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::string bytes(sizeof positions, '\0');
  std::memcpy(bytes.data(), positions, sizeof positions);
  return bytes;
}

TEST(AssimpFiles, AModelThatNamesAFileOutsideItsFolderIsRefused) {
  platform::MemoryFileSystem files;
  files.Seed("x.bin", Buffer());
  files.Seed("models/m.bin", Buffer());
  files.Seed("models/in.gltf", ExternalBufferGltf("m.bin"));
  files.Seed("models/out.gltf", ExternalBufferGltf("../x.bin"));
  SourceModel model = ReadWithAssimp(files, "models/in.gltf", ReadLimits{});
  ASSERT_EQ(model.groups.size(), 1u);
  EXPECT_EQ(model.groups[0].meshes[0].triangles.size(), 3u);
  Failure failure = FailureOf([&] { ReadWithAssimp(files, "models/out.gltf", ReadLimits{}); });
  EXPECT_EQ(failure.exitStatus, kExitFailedCheck);
  EXPECT_EQ(failure.sentence, "models/out.gltf: file \"../x.bin\" lies outside the model's folder");
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import

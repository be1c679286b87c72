// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool import over generated OBJ and glTF text. The first byte picks the form and the
// options:
//   bits 0-1  0: the rest is an OBJ file, and after its first line "%%" the MTL file m.mtl;
//             1: the rest is a glTF file (GLB when it starts with "glTF"); 2: an OBJ file and 3: a
//             glTF file generated from the rest (vertices with and without colours, faces of 3 to 8
//             corners, lines, points, texture coordinates, objects, groups and materials, named in
//             the MTL file or not), so that most inputs reach the passes
//   bit 2 --triangles, bit 3 --split, bit 4 --clamp-uv, bit 5 --unlit, bit 6 --scale 3,
//   bit 7 --vram 320,0,64,64
// A run either succeeds, and then it left no temporary file and the linker links every RSD set
// it wrote, or it fails with one message and leaves no file in the output directory.
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "linker/driver/run.h"
#include "linker/run/console.h"
#include "platform/atomic_write.h"
#include "platform/file_system.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/import/import.h"
#include "tmdtool/import/model_fixture.h"
#include "tmdtool/util/output_sink.h"
#include "tmdtool_outcome.h"

namespace {

using tamrosk2::fuzz::Exists;

// Reads the input a byte at a time; past its end every byte is 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  float Coordinate() { return float(int8_t(Next())) / 8; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string Number(float value) { return std::to_string(value); }

std::string Triple(Bytes& in) {
  std::string x = Number(in.Coordinate()), y = Number(in.Coordinate());
  return x + " " + y + " " + Number(in.Coordinate()) + "\n";
}

// A corner, a line's or a point's vertex: its index from 1, or counted back from the last.
std::string VertexIndex(Bytes& in, int vertices) {
  int index = in.Next() % vertices;
  return std::to_string((in.Next() & 1) ? index + 1 : index - vertices);
}

std::string Face(Bytes& in, uint8_t op, int vertices, int uvs, int normals) {
  int corners = 3 + op / 8 % 6;
  std::string face = "f";
  for (int k = 0; k < corners; ++k) {
    face += " " + VertexIndex(in, vertices);
    if (uvs > 0 || normals > 0) face += "/";
    if (uvs > 0) face += std::to_string(in.Next() % uvs + 1);
    if (normals > 0) face += "/" + std::to_string(in.Next() % normals + 1);
  }
  return face + "\n";
}

std::string Structure(uint8_t op) {
  static const char* const kStatements[] = {"usemtl lit\n", "usemtl unlit\n", "usemtl none\n",
                                            "o part",       "g part",         "g\n"};
  std::string statement = kStatements[op / 8 % 6];
  return statement.back() == '\n' ? statement : statement + std::to_string(op >> 6) + "\n";
}

std::string GeneratedObj(Bytes& in, std::string& mtl) {
  mtl = "map_Kd none.png\nnewmtl lit\nKd 0.8 0.2 0.1\nnewmtl unlit\nKd 0.1 0.9 0.3\nillum 0\n";
  std::string obj = "mtllib m.mtl\n";
  int vertices = 0, uvs = 0, normals = 0;
  while (in.More()) {
    uint8_t op = in.Next();
    switch (op % 8) {
      case 0:
      case 1: {
        std::string vertex = Triple(in);
        if (op & 8)
          vertex.insert(vertex.size() - 1, " " + Number(float(in.Next()) / 255) + " 0.5 1");
        obj += "v " + vertex;
        ++vertices;
        break;
      }
      case 2:
        obj += "vt " + Number(in.Coordinate() / 4) +
               (op & 8 ? "\n" : " " + Number(in.Coordinate() / 4) + "\n");
        ++uvs;
        break;
      case 3:
        obj += "vn " + Triple(in);
        ++normals;
        break;
      case 4:
      case 5:
        if (vertices > 0) obj += Face(in, op, vertices, uvs, normals);
        break;
      case 6:
        if (vertices == 0) break;
        obj += op & 8 ? "p " : "l ";
        for (int k = 0; k < 2 + op / 16 % 3; ++k) obj += VertexIndex(in, vertices) + " ";
        obj += "\n";
        break;
      case 7:
        obj += Structure(op);
        break;
    }
  }
  return obj;
}

std::string GeneratedGltf(Bytes& in) {
  std::vector<tamrosk2::tmdtool::testing::GltfMesh> meshes;
  int count = 1 + in.Next() % 3;
  for (int m = 0; m < count; ++m) {
    tamrosk2::tmdtool::testing::GltfMesh mesh;
    uint8_t flags = in.Next();
    int vertices = 3 + in.Next() % 16;
    for (int i = 0; i < 3 * vertices; ++i) mesh.positions.push_back(in.Coordinate());
    if (flags & 1) {
      for (int i = 0; i < 4 * vertices; ++i) mesh.colours.push_back(float(in.Next()) / 255);
    }
    if (flags & 8) {
      for (int i = 0; i < 2 * vertices; ++i) mesh.uvs.push_back(in.Coordinate() / 8);
    }
    int triangles = 1 + in.Next() % 24;
    for (int i = 0; i < 3 * triangles; ++i) mesh.indices.push_back(in.Next() % vertices);
    mesh.material = (flags & 8) ? 4 : flags >> 1 & 3;
    mesh.nodeName = "n " + std::to_string(m) + "#";
    meshes.push_back(mesh);
  }
  std::string materials =
      "[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0.5,0.25,1]}},"
      "{\"doubleSided\":true},"
      "{\"extensions\":{\"KHR_materials_unlit\":{}}},"
      "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.2,0.2,0.9,1]},\"doubleSided\":true},"
      "{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}]";
  // The texture: an embedded PNG image of up to 300 x 40 texels from the input's bytes.
  tamrosk2::tmdtool::RgbaImage image;
  image.width = 1 + in.Next() % 2 * 299;
  image.height = 1 + in.Next() % 40;
  for (size_t i = 0; i < image.PixelCount() * 4; ++i) image.rgba.push_back(in.Next() | 0x0F);
  std::optional<std::vector<uint8_t>> png =
      tamrosk2::fuzz::Attempt([&] { return tamrosk2::tmdtool::EncodePngRgba(image); }).value;
  std::string data =
      png ? tamrosk2::tmdtool::testing::Base64(std::string(png->begin(), png->end())) : "";
  return tamrosk2::tmdtool::testing::Gltf(
      meshes, materials,
      "\"extensionsUsed\":[\"KHR_materials_unlit\"],\"textures\":[{\"source\":0}],"
      "\"images\":[{\"uri\":\"data:image/png;base64," +
          data + "\"}],");
}

// The names in the output directory.
std::vector<std::string> Entries(const char* directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory);
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tamrosk2::fuzz::Iteration iteration;
  uint8_t bits = data[0];
  Bytes in(data + 1, size - 1);
  std::string model;
  std::string mtl;
  const char* name = (bits & 1) ? "m.gltf" : "m.obj";
  switch (bits & 3) {
    case 0: {
      model.assign(reinterpret_cast<const char*>(data + 1), size - 1);
      size_t split = model.find("\n%%\n");
      if (split != std::string::npos) {
        mtl = model.substr(split + 4);
        model.resize(split + 1);
      }
      break;
    }
    case 1:
      model.assign(reinterpret_cast<const char*>(data + 1), size - 1);
      break;
    case 2:
      model = GeneratedObj(in, mtl);
      break;
    case 3:
      model = GeneratedGltf(in);
      break;
  }
  if ((bits & 3) == 1 && model.starts_with("glTF")) name = "m.glb";
  tamrosk2::fuzz::WriteBytes(name, model);
  if (!mtl.empty()) tamrosk2::fuzz::WriteBytes("m.mtl", mtl);

  tamrosk2::tmdtool::import::ImportOptions options;
  options.model = name;
  options.output = "out/m.rsd";
  options.triangles = bits & 4;
  options.split = bits & 8;
  options.clampUv = bits & 16;
  options.unlit = bits & 32;
  if (bits & 64) options.scale = 3;
  if (bits & 128) options.vram = {320, 0, 64, 64};
  options.reader.ownProcess = false;  // the reader's coverage counts only in this process
  tamrosk2::tmdtool::StringSink out;
  try {
    tamrosk2::tmdtool::import::RunImport(options, tamrosk2::platform::RealFiles(), out);
  } catch (const tamrosk2::tmdtool::Failure& failure) {
    TAMROSK2_FUZZ_CHECK(failure.exitStatus == 1 || failure.exitStatus == 2, "exit status 1 or 2");
    TAMROSK2_FUZZ_CHECK(out.text().empty(), "a failed run reports nothing");
    TAMROSK2_FUZZ_CHECK(
        !failure.sentence.empty() && failure.sentence.find('\n') == std::string::npos,
        "one message: " + failure.sentence);
    TAMROSK2_FUZZ_CHECK(Entries("out").empty(), "a failed run leaves no file");
    return 0;
  }
  // Every set that the report names links.
  for (std::string rsd : Entries("out")) {
    TAMROSK2_FUZZ_CHECK(!rsd.ends_with(tamrosk2::platform::kTemporarySuffix), rsd);
    if (rsd.size() < 4 || rsd.substr(rsd.size() - 4) != ".rsd") continue;
    tamrosk2::Console console;
    int linked =
        tamrosk2::Run({"-o", "m.tmd", "out\\" + rsd}, console, tamrosk2::platform::RealFiles());
    iteration.directory().Enter();
    TAMROSK2_FUZZ_CHECK(linked == 0, "the linker links " + rsd + ": " + console.captured());
  }
  TAMROSK2_FUZZ_CHECK(Exists("m.tmd") || !Exists("out/m.rsd"), "linked");
  return 0;
}

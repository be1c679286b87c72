// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/model_fixture.h"

#include <cstring>

namespace tamrosk2::tmdtool::testing {
// Builds small models as text in memory, so a test can state its geometry in a few lines. Gltf
// lays the arrays of its meshes one after another in a single binary buffer, describes each
// stretch in JSON as it is added, and turns the finished buffer into base64 last, because offsets
// and lengths count raw bytes. ObjCube and ObjGrid write their vertices and faces as OBJ text
// directly. Nothing is kept between calls, and the inputs go in as given, without a check of their
// sizes or indices.
std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the rest of
    // the chunk.
    uint32_t chunk = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) chunk |= uint32_t(uint8_t(bytes[i + 2]));
    out += kDigits[chunk >> 18 & 63];
    out += kDigits[chunk >> 12 & 63];
    // A short last group is padded: the single byte "M" (77) gives digits 19 and 16, then two
    // signs, "TQ==".
    out += i + 1 < bytes.size() ? kDigits[chunk >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
  }
  return out;
}

namespace {

template <typename T>
void Append(std::string& buffer, const std::vector<T>& values) {
  size_t at = buffer.size();
  buffer.resize(at + values.size() * sizeof(T));
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (!values.empty()) std::memcpy(buffer.data() + at, values.data(), values.size() * sizeof(T));
}

}  // namespace

std::string Gltf(const std::vector<GltfMesh>& meshes, const std::string& materials,
                 const std::string& extra) {
  std::string buffer, views, accessors, meshesJson, nodes, scene;
  int view = 0;
  // Each array gets one view and one accessor with the same number, so the returned index serves
  // for both.
  auto add = [&](const auto& values, const char* type, int component, size_t count,
                 const std::string& bounds) {
    size_t offset = buffer.size();
    Append(buffer, values);
    if (view > 0) {
      views += ",";
      accessors += ",";
    }
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(buffer.size() - offset) + "}";
    accessors += "{\"bufferView\":" + std::to_string(view) +
                 ",\"componentType\":" + std::to_string(component) +
                 ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + bounds +
                 "}";
    return view++;
  };
  for (size_t m = 0; m < meshes.size(); ++m) {
    const GltfMesh& mesh = meshes[m];
    size_t count = mesh.positions.size() / 3;
    // Seeds that coordinates within 1e30 replace; i % 3 below picks the axis. glTF requires these
    // bounds on positions.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      low[i % 3] = std::min(low[i % 3], mesh.positions[i]);
      high[i % 3] = std::max(high[i % 3], mesh.positions[i]);
    }
    auto triple = [](const float* v) {
      return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) +
             "]";
    };
    std::string attributes =
        "\"POSITION\":" +
        std::to_string(add(mesh.positions, "VEC3", 5126, count,
                           ",\"min\":" + triple(low) + ",\"max\":" + triple(high)));
    // An absent array must leave its attribute out. One that is present is declared with the
    // positions' count, so it needs an entry for every vertex.
    if (!mesh.colours.empty()) {
      attributes += ",\"COLOR_0\":" + std::to_string(add(mesh.colours, "VEC4", 5126, count, ""));
    }
    if (!mesh.uvs.empty()) {
      attributes += ",\"TEXCOORD_0\":" + std::to_string(add(mesh.uvs, "VEC2", 5126, count, ""));
    }
    while (buffer.size() % 4 != 0) buffer += '\0';
    int indices = add(mesh.indices, "SCALAR", 5125, mesh.indices.size(), "");
    if (m > 0) {
      meshesJson += ",";
      nodes += ",";
      scene += ",";
    }
    meshesJson += "{\"primitives\":[{\"attributes\":{" + attributes +
                  "},\"indices\":" + std::to_string(indices) +
                  ",\"material\":" + std::to_string(mesh.material) + "}]}";
    // Node m shows mesh m. The name is not escaped, so it must hold no quote or backslash.
    nodes +=
        "{\"name\":\"" + mesh.nodeName + "\",\"mesh\":" + std::to_string(m) + mesh.nodeExtra + "}";
    scene += std::to_string(m);
  }
  return "{\"asset\":{\"version\":\"2.0\"}," + extra + "\"scene\":0,\"scenes\":[{\"nodes\":[" +
         scene + "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshesJson +
         "],\"materials\":" + materials + ",\"accessors\":[" + accessors + "],\"bufferViews\":[" +
         views + "],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
         ",\"uri\":\"data:application/octet-stream;base64," + Base64(buffer) + "\"}]}";
}

// Vertices 1 to 4 lie at z = -1 and 5 to 8 at z = 1, so an edge is 2 long and "top" means +Y.
std::string ObjCube(bool materials) {
  std::string start = materials ? "mtllib cube.mtl\n" : "";
  std::string red = materials ? "usemtl red\n" : "", green = materials ? "usemtl green\n" : "";
  return start + "o Cube\n" +
         "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n" +
         red + "f 5 6 7 8\nf 2 1 4 3\nf 1 5 8 4\nf 6 2 3 7\n" + green + "f 8 7 3 4\nf 1 2 6 5\n";
}

std::string ObjGrid(int n, const std::string& material) {
  std::string out = "o grid\n";
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) out += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
  }
  if (!material.empty()) out += "usemtl " + material + "\n";
  // OBJ indices start at 1 and a row holds n + 1 vertices: for n = 2, corner (1, 1) is 1 * 3 + 1 +
  // 1 = 5, and the first face is "1 2 5 4".
  auto at = [n](int x, int y) { return std::to_string(y * (n + 1) + x + 1); };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      out +=
          "f " + at(x, y) + " " + at(x + 1, y) + " " + at(x + 1, y + 1) + " " + at(x, y + 1) + "\n";
    }
  }
  return out;
}

}  // namespace tamrosk2::tmdtool::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The glTF reader on files written here, in memory: the model it makes of them (the groups,
// top-level nodes, meshes, materials and textures, the faces of every primitive mode, the node
// transforms), and the one message for each file it refuses: GLB containers, accessors, buffer
// views and sparse ranges that reach outside what they point into, indices and names of parts
// the file does not have, buffers outside the model's folder, cycles and scenes that would
// make more than the limits allow.
#include "tmdtool/import/gltf_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "format/little_endian.h"
#include "platform/memory_file_system.h"
#include "tmdtool/failure_of.h"
#include "tmdtool/import/model_fixture.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

using Json = nlohmann::json;
using tmdtool::testing::Base64;
using tmdtool::testing::FailureOf;

// Appends the values as they lie in memory, so the host must be little-endian for them to be what
// glTF expects. Callers name T themselves: the lists mix integer constants with NAN, and the type
// decides how many bytes each value takes.
template <typename T>
void Put(std::string& bytes, std::initializer_list<T> values) {
  for (T value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The buffer of the documents below: a triangle's positions (bytes 0-35) and indices (36-41),
// sparse indices 1 and 7 (44-47), the vectors (2, 2, 2) and (5, 5, 5) (48-71) and one whose x
// is not a number (72-83). Views 0 to 6 are the positions, the indices, the sparse indices, one
// and both vectors, the one not a number and the first 60 bytes (five finite vectors).
std::string Buffer() {
  std::string bytes;
  Put<float>(bytes, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  // The fourth value only fills bytes 42 and 43. It puts the sparse indices at 44 and the floats
  // after them at 48, a multiple of 4. Moving anything here shifts the offsets the views in
  // Triangle() are built on.
  Put<uint16_t>(bytes, {0, 1, 2, 0, 1, 7});
  Put<float>(bytes, {2, 2, 2, 5, 5, 5, NAN, 0, 0});
  return bytes;
}

Json View(int offset, int length) {
  return {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
}

// One node with a mesh of one triangle, its buffer given as `buffer`.
Json Triangle(const Json& buffer) {
  // In these initializers a list of pairs that start with a string becomes an object, and one more
  // pair of braces around it makes an array of that object; {{{"mesh", 0}}} is an array of one
  // node. Accessor 0 is the positions and accessor 1 the indices. The tests change this document
  // by those numbers, and accessors or nodes they add start behind them.
  return {{"asset", {{"version", "2.0"}}},
          {"scene", 0},
          {"scenes", {{{"nodes", {0}}}}},
          {"nodes", {{{"mesh", 0}}}},
          {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
          {"accessors",
           {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
            {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
          {"bufferViews",
           {View(0, 36), View(36, 6), View(44, 4), View(48, 12), View(48, 24), View(72, 12),
            View(0, 60)}},
          {"buffers", {buffer}}};
}

// The same document with its buffer inside it as a data URI, so that it needs no second file. The
// 84 is the size of Buffer(): 36 bytes of positions, 12 of 16-bit values and 36 of vectors.
Json Triangle() {
  return Triangle(
      {{"byteLength", 84}, {"uri", "data:application/octet-stream;base64," + Base64(Buffer())}});
}

// A GLB chunk's length must be a multiple of 4. Callers pad JSON with spaces, which a JSON parser
// skips, and binary data with zeros.
std::string Padded(std::string bytes, char pad) {
  while (bytes.size() % 4 != 0) bytes += pad;
  return bytes;
}

// The length written covers the data alone, not the 8 bytes of this header. Nothing is padded
// here, so the caller passes data whose size is already a multiple of 4.
std::string Chunk(const std::string& data, uint32_t type) {
  std::string out;
  Put<uint32_t>(out, {uint32_t(data.size()), type});
  return out + data;
}

// A GLB file of `json` (its buffer 0 the BIN chunk) with `more` behind its JSON chunk.
std::string Glb(Json json, const std::string& more) {
  // Without a uri, buffer 0 has to come from the BIN chunk. `json` is a copy, so the caller's
  // document keeps its uri.
  json["buffers"][0].erase("uri");
  std::string body = Chunk(Padded(json.dump(), ' '), 0x4E4F534A) + more;
  std::string out;
  // The length counts these 12 bytes and the chunks, `more` included. Bytes a test appends to the
  // result lie outside it.
  Put<uint32_t>(out, {0x46546C67, 2, uint32_t(12 + body.size())});
  return out + body;
}

// Buffer() has 84 bytes, already a multiple of 4, so no padding is added and the chunk is exactly
// as long as the byteLength in Triangle().
std::string Bin() { return Chunk(Padded(Buffer(), '\0'), 0x004E4942); }

// Reads a length back out of a finished GLB file, so that the expected messages follow the real
// size of the JSON. The four bytes from `at` must lie inside `bytes`.
uint32_t U32At(const std::string& bytes, size_t at) {
  return GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// Puts the bytes into the caller's file system before reading them, so that a test can seed buffer
// files next to the model first and read several models from one system. A uri is looked up from
// the folder of `path`.
SourceModel Read(platform::MemoryFileSystem& files, const std::string& path,
                 const std::string& bytes, ReadLimits limits = {}) {
  files.Seed(path, bytes);
  return ReadGltf(files, path, limits);
}

// The same triangle has to come out whichever way its buffer is stored: in a data URI, in a file
// below the model's folder, or in the BIN chunk.
TEST(GltfReader, TheTriangleOfEachFormComesOut) {
  platform::MemoryFileSystem files;
  // One file system serves all the forms. The uri parts/b.bin leads here because it is taken from
  // models/, the folder of the document that names it.
  files.Seed("models/parts/b.bin", Buffer());
  Json external = Triangle({{"byteLength", 84}, {"uri", "parts/b.bin"}});
  // A buffer that no view names is not read.
  external["buffers"].push_back({{"byteLength", 9}, {"uri", "missing.bin"}});
  const std::pair<const char*, std::string> forms[] = {
      {"models/data.gltf", Triangle().dump()},
      {"models/external.gltf", external.dump()},
      {"models/binary.GLB", Glb(Triangle(), Bin())},
      // Chunks of other types are skipped, and so are bytes behind the length the header gives.
      {"models/more.glb", Glb(Triangle(), Bin() + Chunk("abcd", 0x12345678)) + "tail"},
      // Brackets in a string nest nothing.
      {"models/name.gltf",
       [] {
         Json document = Triangle();
         // Counted as nesting, a hundred brackets would pass the limit of 64 levels. The quote is
         // written as \" in the JSON text, so a scan that took it for the end of the string would
         // go on to count the brace.
         document["nodes"][0]["name"] = std::string(100, '[') + "\"{";
         return document.dump();
       }()},
  };
  for (const auto& [path, bytes] : forms) {
    SourceModel model = Read(files, path, bytes);
    ASSERT_EQ(model.groups.size(), 1u) << path;
    const SourceMesh& mesh = model.groups[0].meshes.at(0);
    // The mesh has no name in the file, so it is called after its place in the list of meshes.
    EXPECT_EQ(mesh.name, "meshes[0]") << path;
    EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{0, 1, 2})) << path;
    ASSERT_EQ(mesh.positions.size(), 3u) << path;
    EXPECT_EQ(mesh.positions[1], (Vec3<float>{1, 0, 0})) << path;
  }
}

// Each refusal of a document: the change that breaks it, and the message.
struct Refusal {
  // Printed when an expectation fails, to tell which entry it was; it is not compared with
  // anything.
  const char* name;
  // Gets a fresh Triangle() for each entry, so a change need not be undone and cannot reach the
  // next one.
  std::function<void(Json&)> change;
  std::string message;  // after "models/ship.gltf: "
};

// Replaces elements 1 and 7 by the two vectors of view 4. With the 3 positions of accessor 0,
// index 7 is out of range, so used as it stands this is itself a fault. The entries that want
// another fault change it so that theirs is met first.
const Json kSparse = {{"count", 2},
                      {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
                      {"values", {{"bufferView", 4}}}};

// The changes go just far enough to break one bound. A position takes 12 bytes: 4 of them need 48
// of the view's 36, an offset of 28 would need 28 + 36 = 64, and a view moved to 60 ends at 96 of
// the buffer's 84. The offset 2^63 does not fit in a signed 64-bit number, and must be refused
// with the same message.
const Refusal kRefusals[] = {
    {"accessor past its view", [](Json& d) { d["accessors"][0]["count"] = 4; },
     "accessor 0 reaches past the end of buffer view 0"},
    {"accessor offset past its view", [](Json& d) { d["accessors"][0]["byteOffset"] = 28; },
     "accessor 0 reaches past the end of buffer view 0"},
    {"offset far past its view", [](Json& d) { d["accessors"][0]["byteOffset"] = 1ull << 63; },
     "accessor 0 reaches past the end of buffer view 0"},
    {"view past its buffer", [](Json& d) { d["bufferViews"][0]["byteOffset"] = 60; },
     "buffer view 0 reaches past the end of buffer 0"},
    {"view of no buffer", [](Json& d) { d["bufferViews"][0]["buffer"] = 1; },
     "buffer view 0 names buffer 1, which the file does not have"},
    {"accessor of no view", [](Json& d) { d["accessors"][0]["bufferView"] = 9; },
     "accessor 0 names buffer view 9, which the file does not have"},
    {"sparse index past the count", [](Json& d) { d["accessors"][0]["sparse"] = kSparse; },
     "accessor 0's sparse index 7 is not below its count of 3"},
    {"sparse indices past their view",
     [](Json& d) {
       d["accessors"][0]["sparse"] = kSparse;
       // Two 16-bit indices from byte 2 on would end at byte 6 of a view of 4.
       d["accessors"][0]["sparse"]["indices"]["byteOffset"] = 2;
     },
     "accessor 0's sparse indices reach past the end of buffer view 2"},
    {"sparse values past their view",
     [](Json& d) {
       d["accessors"][0]["sparse"] = kSparse;
       // View 3 holds one vector of 12 bytes, where two values need 24. Index 7 is still in the
       // list, so the message also fixes the order: the range of the values is checked before the
       // indices are compared with the count.
       d["accessors"][0]["sparse"]["values"]["bufferView"] = 3;
     },
     "accessor 0's sparse values reach past the end of buffer view 3"},
    {"index past the vertices",
     [](Json& d) {
       // With mode 1 the two indices make one line. They are read from the sparse indices, 1 and
       // 7, and the mesh has 3 vertices, so the second one is out of range.
       d["meshes"][0]["primitives"][0]["mode"] = 1;
       d["accessors"][1] = {
           {"bufferView", 2}, {"componentType", 5123}, {"count", 2}, {"type", "SCALAR"}};
     },
     "mesh \"meshes[0]\" names a vertex it does not have"},
    {"accessor the file does not have",
     [](Json& d) { d["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 9; },
     "POSITION names accessor 9, which the file does not have"},
    {"positions of two components", [](Json& d) { d["accessors"][0]["type"] = "VEC2"; },
     "accessor 0 cannot be POSITION: its type or component type is not one that glTF allows "
     "there"},
    {"indices of floats", [](Json& d) { d["accessors"][1]["componentType"] = 5126; },
     "accessor 1 cannot be indices: its type or component type is not one that glTF allows "
     "there"},
    {"normals fewer than the vertices",
     [](Json& d) {
       // Writing at index 2, just past the end, adds a third accessor. Its two vectors fill the 24
       // bytes of view 4 exactly, so the accessor itself is valid and what is left to refuse is
       // its count against the positions.
       d["accessors"][2] = {
           {"bufferView", 4}, {"componentType", 5126}, {"count", 2}, {"type", "VEC3"}};
       d["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 2;
     },
     "mesh \"meshes[0]\": its NORMAL has 2 elements for its 3 vertices"},
    {"position not a number",
     [](Json& d) {
       d["accessors"][0]["sparse"] = kSparse;
       // With a count of 1 the list stops at index 1 and the 7 is not reached. Vertex 1 then takes
       // the vector of view 5, whose x is not a number, so the fault lies in a value that arrives
       // through the sparse part.
       d["accessors"][0]["sparse"]["count"] = 1;
       d["accessors"][0]["sparse"]["values"]["bufferView"] = 5;
     },
     "mesh \"meshes[0]\" has a coordinate that is not a finite number"},
    {"buffer outside the folder", [](Json& d) { d["buffers"][0]["uri"] = "../b.bin"; },
     "buffer \"../b.bin\" lies outside the model's folder"},
    {"buffer climbing by escapes", [](Json& d) { d["buffers"][0]["uri"] = "%2e%2E/b.bin"; },
     "buffer \"../b.bin\" lies outside the model's folder"},
    {"buffer by an absolute path", [](Json& d) { d["buffers"][0]["uri"] = "/etc/passwd"; },
     "buffer \"/etc/passwd\" lies outside the model's folder"},
    {"buffer by another scheme", [](Json& d) { d["buffers"][0]["uri"] = "file:///etc/passwd"; },
     "buffer \"file:///etc/passwd\" lies outside the model's folder"},
    {"buffer shorter than it says", [](Json& d) { d["buffers"][0]["byteLength"] = 100; },
     "buffer 0 holds 84 bytes, fewer than its byteLength of 100"},
    {"buffer in plain text", [](Json& d) { d["buffers"][0]["uri"] = "data:,abc"; },
     "buffer 0's data URI is not base64 text of less than 2 GiB"},
    {"buffer without a uri", [](Json& d) { d["buffers"][0].erase("uri"); },
     "buffer 0 has no uri and the file no BIN chunk"},
    {"cycle",
     [](Json& d) {
       // Node 0 leads to 1, 1 to 2, and 2 back to 1. The message names node 1, the node that is
       // met again, and not the root from which the walk began.
       d["nodes"] = {{{"children", {1}}}, {{"children", {2}}}, {{"children", {1}}, {"mesh", 0}}};
     },
     "the nodes form a cycle through node 1"},
    {"node its own child", [](Json& d) { d["nodes"][0]["children"] = {0}; },
     "the nodes form a cycle through node 0"},
    {"child the file does not have", [](Json& d) { d["nodes"][0]["children"] = {5}; },
     "node 0 names node 5, which the file does not have"},
    {"mesh the file does not have", [](Json& d) { d["nodes"][0]["mesh"] = 3; },
     "node 0 names mesh 3, which the file does not have"},
    {"scene the file does not have", [](Json& d) { d["scene"] = 4; },
     "its scene 4 is not among its 1"},
    {"material the file does not have",
     [](Json& d) { d["meshes"][0]["primitives"][0]["material"] = 2; },
     "meshes[0] names material 2, which the file does not have"},
    {"texture the file does not have",
     [](Json& d) {
       // The material is valid JSON for glTF, but the document has no list of textures, so even
       // index 0 is out of range. The primitive must name the material as well, for a material
       // that no mesh uses is not read.
       d["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
       d["meshes"][0]["primitives"][0]["material"] = 0;
     },
     "material 0 names texture 0, which the file does not have"},
    {"matrix of three numbers",
     [](Json& d) {
       d["nodes"][0]["matrix"] = {1, 2, 3};
     },
     "node 0's matrix has 3 numbers, not 16"},
    {"glTF 1.0", [](Json& d) { d["asset"]["version"] = "1.0"; },
     "glTF version \"1.0\"; only version 2 can be read"},
    {"compressed meshes",
     [](Json& d) {
       d["extensionsRequired"] = {"KHR_draco_mesh_compression"};
       d["extensionsUsed"] = {"KHR_draco_mesh_compression"};
     },
     "its meshes are compressed (KHR_draco_mesh_compression), which cannot be read"},
    {"JSON nested too deep",
     [](Json& d) {
       Json deep = Json::array();
       // The loop wraps the first array 70 times. With the document, its list of nodes and the
       // node around them, the text nests 74 levels deep, above the limit of 64. It sits in
       // extras, so the depth counts even in a part of which the model takes nothing.
       for (int i = 0; i < 70; ++i) deep = Json::array({deep});
       d["nodes"][0]["extras"] = deep;
     },
     "not a model file that can be read (its JSON text nests deeper than 64 levels)"},
};

// Each entry breaks the valid triangle in its own way and must end in the exit status of a failed
// check, with the model's path in front of its message.
TEST(GltfReader, EachFaultOfAFileIsRefusedWithItsMessage) {
  for (const Refusal& refusal : kRefusals) {
    Json document = Triangle();
    refusal.change(document);
    platform::MemoryFileSystem files;
    // This file and the next are what the uris that leave the folder point to: ../b.bin from
    // models/ is b.bin. Since they exist, a reader that followed such a uri would succeed, and the
    // refusal can come only from the path itself.
    files.Seed("b.bin", Buffer());
    files.Seed("/etc/passwd", Buffer());
    Failure failure = FailureOf([&] { Read(files, "models/ship.gltf", document.dump()); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << refusal.name;
    EXPECT_EQ(failure.sentence, "models/ship.gltf: " + refusal.message) << refusal.name;
  }
}

// A buffer that is missing on disk is not a fault in the model's content, so the exit status is
// the one for usage and I/O. The message gives the uri as resolved from the model's folder.
TEST(GltfReader, ABufferFileThatCannotBeOpenedIsAnInputFault) {
  Json document = Triangle({{"byteLength", 84}, {"uri", "none.bin"}});
  platform::MemoryFileSystem files;
  Failure failure = FailureOf([&] { Read(files, "models/ship.gltf", document.dump()); });
  EXPECT_EQ(failure.exitStatus, kExitUsageOrIo);
  EXPECT_EQ(failure.sentence, "models/ship.gltf: buffer 0: models/none.bin: cannot be opened");
}

// The container is checked as a whole first, and these messages all have the form "not a model
// file that can be read (...)". A file named .glb that does not start as one is refused as a GLB
// file, not tried as JSON text.
TEST(GltfReader, EveryFaultOfAGlbContainerIsRefusedBeforeItsJsonIsRead) {
  std::string good = Glb(Triangle(), Bin());
  // Overwrites four bytes of a copy of the good file. The offsets used are those of the fixed
  // layout: 4 is the version, 8 the total length, 12 the JSON chunk's length and 16 its type. `at`
  // + 4 must not pass the end of the file.
  auto patched = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  std::string size = std::to_string(good.size());
  // A total of 16 leaves 4 bytes behind the file's header, too few for the 8 of a chunk header; a
  // total of 12 leaves none, so there is no chunk at all. The 20 taken from the size is both
  // headers, 12 + 8, which leaves what the first chunk may claim. One less than the true JSON
  // length still fits in the file, so only the rule of multiples of 4 refuses it.
  const std::pair<std::string, std::string> cases[] = {
      {good.substr(0, 9), "a GLB file starts with a header of 12 bytes; the file holds 9"},
      {"glTf" + good.substr(4), "it does not start with \"glTF\", as a GLB file does"},
      {patched(4, 1), "GLB version 1, not 2"},
      {patched(8, 0xFFFFFFFF),
       "its header gives a length of 4294967295 bytes, and the file holds " + size},
      {patched(8, 16), "chunk 0's header does not fit in the length the header gives"},
      {patched(8, 12), "it holds no chunk"},
      {patched(12, 0xFFFFFFFF),
       "chunk 0 claims 4294967295 bytes, where " + std::to_string(good.size() - 20) + " are left"},
      {patched(12, U32At(good, 12) - 1),
       "chunk 0's length " + std::to_string(U32At(good, 12) - 1) + " is not a multiple of 4"},
      {patched(16, 0x004E4942), "its first chunk is not JSON text"},
      {Glb(Triangle(), Chunk("abcd", 7) + Bin()), "its BIN chunk is not the second chunk"},
  };
  for (const auto& [bytes, why] : cases) {
    platform::MemoryFileSystem files;
    // A structured binding cannot be captured by name in C++17, so the lambda gives it a name of
    // its own.
    Failure failure = FailureOf([&, &glb = bytes] { Read(files, "ship.glb", glb); });
    EXPECT_EQ(failure.exitStatus, kExitFailedCheck) << why;
    EXPECT_EQ(failure.sentence, "ship.glb: not a model file that can be read (" + why + ")");
  }
  // A container without a BIN chunk is valid. The fault shows only when buffer 0 is needed, and so
  // it is reported about the buffer, without the words about an unreadable file.
  platform::MemoryFileSystem files;
  Failure failure = FailureOf([&] { Read(files, "ship.glb", Glb(Triangle(), "")); });
  EXPECT_EQ(failure.sentence, "ship.glb: buffer 0 has no uri and the file no BIN chunk");
  // 40 is a multiple of 4, so the chunk itself passes and the shortage is found against the
  // buffer's byteLength.
  std::string shortBin = Chunk(Buffer().substr(0, 40), 0x004E4942);
  failure = FailureOf([&] { Read(files, "ship.glb", Glb(Triangle(), shortBin)); });
  EXPECT_EQ(failure.sentence, "ship.glb: buffer 0 holds 40 bytes, fewer than its byteLength of 84");
}

// The limit has to be checked on the count alone: 24 levels already stand for millions of
// instances in a document of 25 nodes, and making them first would use up the memory that the
// limit protects.
TEST(GltfReader, InstancesAreCountedBeforeAnythingIsMadeAndHeldToTheLimit) {
  // Levels that each name their child twice, above one triangle.
  auto doubling = [](int levels) {
    Json document = Triangle();
    document["nodes"] = Json::array();
    // Node i names node i + 1 twice and the scene starts at node 0, so the last node is reached by
    // 2^levels paths, each an instance of its mesh.
    for (int i = 0; i < levels; ++i) document["nodes"].push_back({{"children", {i + 1, i + 1}}});
    document["nodes"].push_back({{"mesh", 0}});
    return document;
  };
  Json lines = Triangle(), nodes = Triangle(), points = Triangle();
  // The scene names node 0 three times, and every mention is an instance of its own.
  for (Json* d : {&lines, &nodes}) (*d)["scenes"][0]["nodes"] = {0, 0, 0};
  // The three indices make one whole line, so three instances make 3. The three node instances are
  // over the limit of 2 as well, so this case also fixes that lines are reported ahead of node
  // instances.
  lines["meshes"][0]["primitives"][0]["mode"] = 1;
  // With no mesh there is nothing to draw, yet the nodes are still held to the limit.
  nodes["nodes"][0].erase("mesh");
  Json point = {{"attributes", {{"POSITION", 0}}}, {"mode", 0}};
  // Two primitives of 3 positions make 6 vertices. Points make neither triangles nor lines, so the
  // bound on vertices, 3 * 1 for this limit, is the one that stops them.
  points["meshes"][0]["primitives"] = {point, point};
  const std::tuple<const char*, Json, uint64_t, std::string> cases[] = {
      {"2^24 instances", doubling(24), 10'000'000,
       "16777216 triangles, more than the limit of "
       "10000000"},
      // 2^64 triangles saturate, where a count that wrapped would be 0.
      {"2^64 instances", doubling(64), 10'000'000,
       "18446744073709551615 triangles, more than the "
       "limit of 10000000"},
      {"lines", lines, 2, "3 lines, more than the limit of 2"},
      {"node instances", nodes, 2, "3 node instances, more than the limit of 2"},
      {"vertices", points, 1, "6 vertices, more than 3 for each triangle of the limit of 1"},
  };
  for (const auto& [name, document, limit, message] : cases) {
    platform::MemoryFileSystem files;
    // The bindings are captured under new names, as in the test above. The last argument builds a
    // ReadLimits whose first member is the limit.
    Failure failure = FailureOf([&, &scene = document, most = limit] {
      Read(files, "ship.glb", Glb(scene, Bin()), {most});
    });
    EXPECT_EQ(failure.sentence, "ship.glb: the scene would make " + message + " (--max-triangles)")
        << name;
  }
  platform::MemoryFileSystem files;
  // Below the limit the same kind of document is read: 2^10 paths give 1024 groups, one for every
  // instance, although they all come from one node.
  EXPECT_EQ(Read(files, "ship.gltf", doubling(10).dump()).groups.size(), 1024u);
}

// A chain this long would need 100000 nested calls in a recursive walk. The nodes are a flat list
// that refers to itself by index, so the limit on the nesting of the JSON text does not apply.
TEST(GltfReader, AHierarchyOf100000NodesIsWalkedWithoutRecursion) {
  Json document = Triangle();
  document["nodes"] = Json::array();
  for (int i = 0; i < 100'000; ++i) {
    document["nodes"].push_back({{"translation", {1, 0, 0}}, {"children", {i + 1}}});
  }
  // The loop leaves the last node naming node 100000, which does not exist. Replacing it ends the
  // chain and gives it the mesh.
  document["nodes"].back() = {{"translation", {1, 0, 0}}, {"mesh", 0}};
  platform::MemoryFileSystem files;
  SourceModel model = Read(files, "deep.gltf", document.dump());
  ASSERT_EQ(model.groups.size(), 1u);
  EXPECT_EQ(model.groups[0].name, "nodes[99999]");
  // Vertex 0 is at the origin, so it shows the sum of the 100000 steps of 1 along x. A float holds
  // whole numbers up to 2^24 exactly, so the comparison can be exact.
  EXPECT_EQ(model.groups[0].meshes[0].positions[0], (Vec3<float>{100'000, 0, 0}));
  // The scene's one node stands for the scene: its child is the top-level node.
  EXPECT_EQ(model.topLevelNames, std::vector<std::string>{"nodes[1]"});
}

// Meshes of one primitive each, the `p`th with material p - 1 (none for the first).
Json Primitives(int count) {
  Json meshes = Json::array();
  for (int p = 0; p < count; ++p) {
    Json primitive = {{"attributes", {{"POSITION", 0}}}, {"indices", 1}};
    // The key is left out for the first mesh, not set to a special value: a primitive without it
    // takes the material for none.
    if (p > 0) primitive["material"] = p - 1;
    meshes.push_back({{"primitives", {primitive}}});
  }
  return meshes;
}

// Fixes the order of groups, top-level nodes and materials, which follow different rules: a group
// for a node comes before those of its children, while the children's materials come before the
// node's own.
TEST(GltfReader, NodesMeshesAndMaterialsAreNamedAndOrderedAsTheModelLibraryGaveThem) {
  Json document = Triangle();
  document["meshes"] = Primitives(4);
  // Mesh 1 now has two primitives: its own with material 0, and a copy of mesh 0's, which has
  // none.
  document["meshes"][1]["primitives"].push_back(document["meshes"][0]["primitives"][0]);
  document["meshes"][3]["name"] = "roof";
  document["materials"] = {{{"name", "zero"}}, {{"name", "one"}}, {{"name", "two"}}};
  // Node 0 has both a mesh and children, and node 4 only children. A single root stands for the
  // scene. If it has a mesh, it is listed as a top-level node itself with its children after it,
  // as for root 0; if not, its children alone are the top level, so root 4 gives the same as the
  // roots 0 and 3.
  document["nodes"] = {{{"mesh", 1}, {"children", {1, 2}}},
                       {{"mesh", 2}},
                       {{"mesh", 2}, {"name", "named"}},
                       {{"mesh", 3}},
                       {{"children", {0, 3}}}};
  using Names = std::vector<std::string>;
  // The scene's nodes; the top-level names; each group's name and top-level node.
  const std::tuple<std::vector<int>, Names, Names> cases[] = {
      {{0, 3}, {"nodes[0]", "nodes[3]"}, {"nodes[0] 0", "nodes[1] 0", "named 0", "nodes[3] 1"}},
      {{0}, {"nodes[0]", "nodes[1]", "named"}, {"nodes[0] 0", "nodes[1] 1", "named 2"}},
      {{4}, {"nodes[0]", "nodes[3]"}, {"nodes[0] 0", "nodes[1] 0", "named 0", "nodes[3] 1"}},
  };
  for (const auto& [roots, tops, groups] : cases) {
    document["scenes"][0]["nodes"] = roots;
    platform::MemoryFileSystem files;
    SourceModel model = Read(files, "ship.gltf", document.dump());
    EXPECT_EQ(model.topLevelNames, tops);
    Names made;
    for (const SourceGroup& group : model.groups) {
      // The number is the group's index into the top-level names. Under the roots 0 and 3, "named"
      // is a child of node 0 and so gets 0.
      made.push_back(group.name + " " + std::to_string(group.topLevel));
    }
    EXPECT_EQ(made, groups);
  }
  // A node's children reach their materials before its own mesh does; the one for primitives
  // without a material comes last.
  platform::MemoryFileSystem files;
  document["scenes"][0]["nodes"] = {0, 3};
  SourceModel model = Read(files, "ship.gltf", document.dump());
  Names materials;
  for (const SourceMaterial& material : model.materials) materials.push_back(material.name);
  // Nodes 1 and 2, the children of node 0, use material 1, so "one" is first. Node 0's own mesh
  // brings "zero", node 3 brings "two", and the nameless one for primitives without a material
  // closes the list.
  EXPECT_EQ(materials, (Names{"one", "zero", "two", ""}));
  const std::vector<SourceMesh>& meshes = model.groups[0].meshes;
  ASSERT_EQ(meshes.size(), 2u);
  // A mesh of several primitives is split into one source mesh for each, with the primitive's
  // number behind the name.
  EXPECT_EQ(meshes[0].name + " " + meshes[1].name, "meshes[1]-0 meshes[1]-1");
  // Material numbers are places in the model's own list, not in the file: the file's material 0,
  // "zero", is second there.
  EXPECT_EQ(meshes[0].material, 1u);
  EXPECT_EQ(meshes[1].material, 3u);
  // With one primitive the name stands without a number.
  EXPECT_EQ(model.groups[3].meshes[0].name, "roof");
}

TEST(GltfReader, EveryPrimitiveModeMakesItsFaces) {
  using Indices = std::vector<uint32_t>;
  // The mode; its triangles, lines and points of five vertices; the note.
  const std::tuple<int, Indices, Indices, uint64_t, std::string> cases[] = {
      {0, {}, {}, 5, "left out: 5 points of mesh \"meshes[0]\" (a TMD file has no points)"},
      {1, {}, {0, 1, 2, 3}, 0, ""},
      {2, {}, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}, 0, ""},
      {3, {}, {0, 1, 1, 2, 2, 3, 3, 4}, 0, ""},
      {4, {0, 1, 2}, {}, 0, ""},
      {5, {0, 1, 2, 2, 1, 3, 2, 3, 4}, {}, 0, ""},
      {6, {0, 1, 2, 0, 2, 3, 0, 3, 4}, {}, 0, ""},
      {9, {}, {}, 0, "left out: mesh \"meshes[0]\" (glTF has no primitive mode 9)"},
  };
  for (const auto& [mode, triangles, lines, points, note] : cases) {
    Json document = Triangle();
    // View 6 is 60 bytes, five vectors of 12. The last two are made from bytes of the indices and
    // the vectors behind them; their values do not matter, as long as they are finite numbers.
    document["accessors"][0]["bufferView"] = 6;
    document["accessors"][0]["count"] = 5;
    // There are no indices, so the vertices are used in their order, 0 to 4.
    document["meshes"][0]["primitives"][0] = {{"attributes", {{"POSITION", 0}}}, {"mode", mode}};
    platform::MemoryFileSystem files;
    SourceModel model = Read(files, "ship.gltf", document.dump());
    const SourceMesh& mesh = model.groups.at(0).meshes.at(0);
    EXPECT_EQ(mesh.triangles, triangles) << mode;
    EXPECT_EQ(mesh.lines, lines) << mode;
    EXPECT_EQ(mesh.points, points) << mode;
    EXPECT_EQ(model.notes, note.empty() ? std::vector<std::string>() : std::vector{note}) << mode;
  }
  // Too few vertices for a line, strip, loop, list or fan of triangles make nothing, and the
  // file is read on (Assimp wrote past its faces for a strip of one vertex).
  for (int mode : {1, 2, 3, 4, 5, 6}) {
    Json document = Triangle();
    document["accessors"][0]["count"] = 1;
    document["meshes"][0]["primitives"][0] = {{"attributes", {{"POSITION", 0}}}, {"mode", mode}};
    platform::MemoryFileSystem files;
    // The mesh is copied because the model is a temporary that is gone after this statement. It is
    // still present in its group, though it has no faces.
    SourceMesh mesh = Read(files, "ship.gltf", document.dump()).groups.at(0).meshes.at(0);
    EXPECT_TRUE(mesh.triangles.empty() && mesh.lines.empty()) << mode;
  }
  Json document = Triangle();
  // A primitive without POSITION is left out with a note, and the import does not fail.
  document["meshes"][0]["primitives"][0]["attributes"] = {{"NORMAL", 0}};
  platform::MemoryFileSystem files;
  EXPECT_EQ(Read(files, "ship.gltf", document.dump()).notes,
            std::vector<std::string>{"left out: mesh \"meshes[0]\" (it has no positions)"});
}

TEST(GltfReader, NodeTransformsApplyScaleThenRotationThenTranslationAndTurnNormals) {
  // The quaternion is x, y, z, w, a half turn about z. (1, 0, 0) is scaled to (2, 0, 0), turned to
  // (-2, 0, 0) and moved to (-1, 2, 3). A normal is divided by the scale where a position is
  // multiplied, which gives (-0.5, 0, 0); it is not brought back to length 1.
  Json rotated = {{"translation", {1, 2, 3}}, {"rotation", {0, 0, 1, 0}}, {"scale", {2, 1, 1}}};
  // The matrix is stored by columns, so the translation (5, 6, 7) is at places 12 to 14: (1, 0, 0)
  // goes to (2 + 5, 6, 7).
  Json matrix = {{"matrix", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}};
  // The node's members; its parent's; where (1, 0, 0) and (0, 1, 0) go, and the normal
  // (1, 0, 0); whether it mirrors.
  const std::tuple<Json, Json, std::vector<Vec3<float>>, Vec3<float>, bool> cases[] = {
      {rotated, Json::object(), {{-1, 2, 3}, {1, 1, 3}}, {-0.5f, 0, 0}, false},
      {matrix, Json::object(), {{7, 6, 7}, {5, 7, 7}}, {0.5f, 0, 0}, false},
      {{{"scale", {1, 1, 2}}},
       {{"translation", {10, 0, 0}}},
       {{11, 0, 0}, {10, 1, 0}},
       {1, 0, 0},
       false},
      {{{"scale", {-1, 1, 1}}}, Json::object(), {{-1, 0, 0}, {0, 1, 0}}, {-1, 0, 0}, true},
  };
  for (const auto& [node, parent, positions, normal, mirrored] : cases) {
    Json document = Triangle();
    // The normals share the positions' data, so vertex 1 has the normal (1, 0, 0), the one the
    // table follows.
    document["accessors"][2] = document["accessors"][0];
    document["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 2;
    Json child = node;
    child["mesh"] = 0;
    Json above = parent;
    above["children"] = {1};
    // Node 0, the scene's root, is the parent and node 1 has the mesh, so the results contain both
    // transforms: in the third case the parent's 10 is added to x.
    document["nodes"] = {above, child};
    platform::MemoryFileSystem files;
    SourceMesh mesh = Read(files, "ship.gltf", document.dump()).groups.at(0).meshes.at(0);
    // Vertex 0 is left out; it is the origin and would show no more than the translation. The
    // values in the table are exact in floating point, so they are compared without a tolerance.
    EXPECT_EQ(std::vector(mesh.positions.begin() + 1, mesh.positions.end()), positions)
        << node.dump();
    EXPECT_EQ(mesh.normals.at(1), normal) << node.dump();
    // Scaling by -1 along one axis reverses the order in which a triangle's corners run. The half
    // turn in the first case negates two axes and does not mirror.
    EXPECT_EQ(mesh.mirrored, mirrored) << node.dump();
  }
}

// A document whose one mesh has a primitive for each of `materials`, the one of textures
// 0, 1, ... in turn, `images` the file's images, each texture the one of its image.
Json Textured(const Json& images) {
  Json document = Triangle();
  Json& primitives = document["meshes"][0]["primitives"];
  for (size_t i = 0; i < images.size(); ++i) {
    // The lists do not exist yet; push_back on a null value makes it an array. Adding keys to the
    // document leaves the reference to the primitives valid, since the objects are kept in a
    // std::map.
    document["textures"].push_back({{"source", i}});
    document["materials"].push_back(
        {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", i}}}}}});
    // The copy brings along the material that primitive 0 was given in the first round, and the
    // next line replaces it.
    primitives[i] = primitives[0];
    primitives[i]["material"] = i;
  }
  document["images"] = images;
  return document;
}

TEST(GltfReader, AGlossinessMaterialsDiffuseTextureIsTakenWhereTheFileSaysItUsesThem) {
  const char* extension = "KHR_materials_pbrSpecularGlossiness";
  Json document = Textured({{{"uri", "a.png"}}});
  document["materials"][0] = {{"extensions", {{extension, {{"diffuseTexture", {{"index", 0}}}}}}}};
  // The unlisted case must come first, since the document keeps the list once it is set. Until
  // then the material counts as having no texture, which is -1.
  for (bool listed : {false, true}) {
    if (listed) document["extensionsUsed"] = {extension};
    platform::MemoryFileSystem files;
    // The image a.png is not in the file system. The reader notes where a texture file should be
    // and does not open it.
    SourceModel model = Read(files, "ship.gltf", document.dump());
    EXPECT_EQ(model.materials.at(0).texture, listed ? 0 : -1) << listed;
  }
}

// The differences from the files' models as Assimp made them, each a mend.

TEST(GltfReader, AnImageHeldInTheFileIsNamedAfterItsEntry) {
  // Assimp named them "*0", "*1", ... in an order of its own.
  std::string png = "\x89PNG stand-in";
  // Five entries make four textures. The first two share one view and stay apart, while the two
  // that name bricks.png become one. An entry's own name is preferred to its place in the list.
  Json document = Textured({{{"bufferView", 3}},
                            {{"bufferView", 3}, {"name", "albedo"}},
                            {{"uri", "data:image/png;base64," + Base64(png)}},
                            {{"uri", "bricks.png"}},
                            {{"uri", "bricks.png"}}});
  platform::MemoryFileSystem files;
  SourceModel model = Read(files, "models/ship.glb", Glb(document, Bin()));
  std::vector<std::string> names;
  for (const SourceTexture& texture : model.textures) names.push_back(texture.name);
  EXPECT_EQ(names, (std::vector<std::string>{"images[0]", "albedo", "images[2]", "bricks.png"}));
  std::string buffer = Buffer();
  // View 3 is the 12 bytes from offset 48 of the buffer, here taken from the BIN chunk.
  EXPECT_EQ(model.textures[0].bytes,
            std::vector<uint8_t>(buffer.begin() + 48, buffer.begin() + 60));
  EXPECT_EQ(model.textures[2].bytes, std::vector<uint8_t>(png.begin(), png.end()));
  EXPECT_EQ(model.textures[3].path, "models/bricks.png");
  // Two entries of one file are one texture.
  EXPECT_EQ(model.materials[4].texture, 3);
}

TEST(GltfReader, AnImageIsTakenAsItsBytesWhateverMimeTypeItGives) {
  // Assimp followed a null pointer for a mimeType without '/'.
  for (const char* type : {"png", "", "image/", "/"}) {
    Json document = Textured({{{"bufferView", 3}, {"mimeType", type}}});
    platform::MemoryFileSystem files;
    SourceModel model = Read(files, "ship.glb", Glb(document, Bin()));
    ASSERT_EQ(model.textures.size(), 1u) << type;
    // 12 is the length of view 3: the whole view is taken, whatever the type says.
    EXPECT_EQ(model.textures[0].bytes.size(), 12u) << type;
  }
}

TEST(GltfReader, PercentEscapesOfNamesAreDecoded) {
  // Assimp looked for "my%20bricks.png" itself.
  Json document = Textured({{{"uri", "tex/my%20bricks.png"}}});
  // The buffer's uri is escaped too. Only the name with a real space is seeded, so the document
  // can be read only if the escape is decoded.
  document["buffers"][0]["uri"] = "my%20buffer.bin";
  platform::MemoryFileSystem files;
  files.Seed("models/my buffer.bin", Buffer());
  SourceModel model = Read(files, "models/ship.gltf", document.dump());
  ASSERT_EQ(model.textures.size(), 1u);
  // The name keeps the spelling of the file, and the path is decoded. The second place to look,
  // beside the model, is the last part of the path without its folder tex.
  EXPECT_EQ(model.textures[0].name, "tex/my%20bricks.png");
  EXPECT_EQ(model.textures[0].path, "models/tex/my bricks.png");
  EXPECT_EQ(model.textures[0].besideModel, "models/my bricks.png");
}

TEST(GltfReader, IntegerAttributesAreConvertedAsGltfSays) {
  // Assimp read the bytes of integer texture coordinates and positions as floats.
  std::string bytes;
  // The tenth value fills bytes 18 and 19, so that the next values start at 20. The two zeros that
  // end the 8-bit row do the same for the floats at 40.
  Put<int16_t>(bytes, {0, 0, 0, 100, 0, 0, 0, -100, 0, 0});  // positions, not normalized
  Put<uint16_t>(bytes, {0, 0, 65535, 32768, 0, 65535});      // normalized
  Put<uint8_t>(bytes, {0, 0, 255, 51, 0, 255, 0, 0});        // normalized
  // 0.49999997 is the float just below 0.5. Taken through 1 - v and back it would come out as 0.5,
  // so the exact comparison shows that v is not turned over on the way.
  Put<float>(bytes, {0, 0.49999997f, 1, 0, 0, 1});           // as they are, to the last bit
  Json document = Triangle();
  document["buffers"].push_back(
      {{"byteLength", bytes.size()}, {"uri", "data:;base64," + Base64(bytes)}});
  // These become views 7 to 10, behind the seven of Triangle(). Their lengths leave out the bytes
  // that only fill: 18, 12, 6 and 24.
  for (auto [offset, length] :
       {std::pair(0, 18), std::pair(20, 12), std::pair(32, 6), std::pair(40, 24)}) {
    document["bufferViews"].push_back(
        {{"buffer", 1}, {"byteOffset", offset}, {"byteLength", length}});
  }
  // The right side is built in full before it replaces the list, so the old index accessor can be
  // carried over to the same place, 1, where the primitive expects it.
  document["accessors"] = {
      {{"bufferView", 7}, {"componentType", 5122}, {"count", 3}, {"type", "VEC3"}},
      document["accessors"][1],
      {{"bufferView", 8},
       {"componentType", 5123},
       {"normalized", true},
       {"count", 3},
       {"type", "VEC2"}},
      {{"bufferView", 9},
       {"componentType", 5121},
       {"normalized", true},
       {"count", 3},
       {"type", "VEC2"}},
      {{"bufferView", 10}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}}};
  // A normalized value is divided by the largest of its type: 51 / 255 is 0.2, and 32768 / 65535 a
  // little more than a half.
  std::vector<std::vector<float>> expected = {
      {0, 0, 1, 32768 / 65535.0f, 0, 1}, {0, 0, 1, 0.2f, 0, 1}, {0, 0.49999997f, 1, 0, 0, 1}};
  for (int texcoords : {2, 3, 4}) {
    document["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = texcoords;
    platform::MemoryFileSystem files;
    SourceMesh mesh = Read(files, "ship.gltf", document.dump()).groups.at(0).meshes.at(0);
    // Without "normalized" the number is taken as it is, so the 16-bit -100 becomes -100.0.
    EXPECT_EQ(mesh.positions[2], (Vec3<float>{0, -100, 0}));
    std::vector<float> uvs;
    for (const Vec2& uv : mesh.uvs) uvs.insert(uvs.end(), {uv.u, uv.v});
    // Accessors 2 to 4 are the three sets of texture coordinates, so taking 2 off gives the row.
    EXPECT_EQ(uvs, expected[size_t(texcoords - 2)]) << texcoords;
  }
}

TEST(GltfReader, OnlyTheMaterialsOfTheScenesMeshesAreRead) {
  // Assimp read the materials of every node an animation or a skin names as well: their
  // textures were converted, and one that was missing ended the import.
  Json document = Textured({{{"uri", "a.png"}}, {{"uri", "missing.png"}}});
  // Textured() put both materials on mesh 0. After the copy, one primitive is erased from each
  // mesh, which leaves material 0 on mesh 0 and material 1 on mesh 1.
  document["meshes"][1] = document["meshes"][0];
  document["meshes"][0]["primitives"].erase(1);
  document["meshes"][1]["primitives"].erase(0);
  // This is node 1. The scene lists node 0 alone, so its mesh is reached by no path, and only the
  // animation below names it.
  document["nodes"].push_back({{"mesh", 1}, {"name", "outside"}});
  document["animations"] = {
      {{"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}},
       {"samplers", {{{"input", 1}, {"output", 0}}}}}};
  platform::MemoryFileSystem files;
  SourceModel model = Read(files, "ship.gltf", document.dump());
  EXPECT_EQ(model.materials.size(), 2u);  // the scene's, and the one for none
  // The texture of the node outside the scene must not appear at all, or a later step would look
  // for a file that the scene does not need.
  ASSERT_EQ(model.textures.size(), 1u);
  EXPECT_EQ(model.textures[0].name, "a.png");
}

}  // namespace
}  // namespace tamrosk2::tmdtool::import

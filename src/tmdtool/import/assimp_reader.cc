// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/assimp_reader.h"

#include <assimp/BaseImporter.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/file.h"
#include "tmdtool/import/assimp_files.h"
#include "tmdtool/import/model_paths.h"
#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/memory_watch.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Which of Assimp's readers reads each extension: the one that claims it, but for glTF the
// 2.0 reader, which Assimp lists after its 1.0 reader of the same extensions.
struct AssimpFormat {
  const char* extension;
  const char* reader;  // the reader's name, or null for the one that claims the extension
};
constexpr AssimpFormat kAssimpFormats[] = {
    {"fbx", nullptr}, {"dae", nullptr},           {"3ds", nullptr},
    {"ply", nullptr}, {"gltf", "glTF2 Importer"}, {"glb", "glTF2 Importer"},
};

// The index of the reader of `format` among the importer's readers, or the count of them.
size_t ReaderIndex(const Assimp::Importer& importer, const AssimpFormat& format) {
  size_t count = importer.GetImporterCount();
  if (format.reader == nullptr) return std::min(importer.GetImporterIndex(format.extension), count);
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(importer.GetImporterInfo(i)->mName, format.reader) == 0) return i;
  }
  return count;
}

// Leaves the importer the one reader of the extension of `path`: Assimp tries every reader it
// has on a file whose contents look like their format, whatever its name, and a damaged file
// would reach readers never meant for it.
void KeepOnlyReaderOf(Assimp::Importer& importer, const std::string& path) {
  std::string extension = Extension(path);
  const AssimpFormat* format = nullptr;
  for (const AssimpFormat& f : kAssimpFormats) {
    if (extension == f.extension) format = &f;
  }
  size_t keep = format == nullptr ? importer.GetImporterCount() : ReaderIndex(importer, *format);
  if (keep >= importer.GetImporterCount()) {
    throw Failure{kExitFailedCheck,
                  path + ": this tmdtool's Assimp has no reader of ." + extension + " files"};
  }
  std::vector<Assimp::BaseImporter*> others;
  others.reserve(importer.GetImporterCount());
  for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
    if (i != keep) others.push_back(importer.GetImporter(i));
  }
  // Unregistered, a reader is the caller's to delete.
  for (Assimp::BaseImporter* other : others) {
    if (importer.UnregisterLoader(other) == aiReturn_SUCCESS) delete other;
  }
}

// Get succeeds only when the stored type matches the requested one, so the three number types are
// tried in turn. A missing key leaves `value` as it was, which lets callers preset a default and
// ignore the result.
template <typename T>
bool MetadataNumber(const aiMetadata* data, const char* key, T& value) {
  if (data == nullptr) return false;
  int32_t whole = 0;
  float single = 0;
  double real = 0;
  if (data->Get(key, whole)) {
    value = static_cast<T>(whole);
  } else if (data->Get(key, single)) {
    value = static_cast<T>(single);
  } else if (data->Get(key, real)) {
    value = static_cast<T>(real);
  } else {
    return false;
  }
  return std::isfinite(double(value));
}

// FBX files say which axis is up and how long their unit is (in centimetres); Assimp passes
// both on as scene metadata and leaves the coordinates as the file has them.
aiMatrix4x4 FbxToYUpMetres(const aiScene& scene) {
  const aiMetadata* data = scene.mMetaData;
  // The defaults describe a file that is already Y up with Z to the front and X across, and they
  // stand for each key the metadata lacks.
  int up = 1, upSign = 1, front = 2, frontSign = 1, coord = 0, coordSign = 1;
  double unit = 1;  // centimetres
  MetadataNumber(data, "UpAxis", up);
  MetadataNumber(data, "UpAxisSign", upSign);
  MetadataNumber(data, "FrontAxis", front);
  MetadataNumber(data, "FrontAxisSign", frontSign);
  MetadataNumber(data, "CoordAxis", coord);
  MetadataNumber(data, "CoordAxisSign", coordSign);
  MetadataNumber(data, "UnitScaleFactor", unit);
  aiMatrix4x4 m;
  // The three axes must be a permutation of 0, 1 and 2. A repeated axis would flatten the model,
  // so in that case `m` stays the identity it was constructed as.
  bool axesValid = up >= 0 && up < 3 && front >= 0 && front < 3 && coord >= 0 && coord < 3 &&
                   up != front && up != coord && front != coord;
  if (axesValid) {
    m = aiMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    // Each row picks the file axis that supplies one output axis. With up 2, front 1 of sign -1
    // and coord 0, the point (x, y, z) becomes (x, z, -y).
    m[0][coord] = coordSign < 0 ? -1.0f : 1.0f;
    m[1][up] = upSign < 0 ? -1.0f : 1.0f;
    m[2][front] = frontSign < 0 ? -1.0f : 1.0f;
  }
  // The unit is in centimetres, so dividing by 100 gives metres: a unit of 1 scales by 0.01 and a
  // unit of 100 by 1. Zero, a negative number or NaN fails the test and leaves the size alone.
  if (unit > 0) {
    aiMatrix4x4 scaling;
    aiMatrix4x4::Scaling(aiVector3D(float(unit / 100)), scaling);
    m = m * scaling;
  }
  return m;
}

// The determinant of the upper left 3x3 part, with the translation left out. Its sign is what
// matters here: negative means that the transform mirrors.
ai_real Determinant3(const aiMatrix4x4& m) {
  return m.a1 * (m.b2 * m.c3 - m.b3 * m.c2) - m.a2 * (m.b1 * m.c3 - m.b3 * m.c1) +
         m.a3 * (m.b1 * m.c2 - m.b2 * m.c1);
}

class Reader {
 public:
  Reader(const aiScene& scene, const std::string& path)
      : scene_(scene), path_(path), directory_(ModelDirectory(path)) {
    if (Extension(path) == "fbx") root_ = FbxToYUpMetres(scene);
  }

  SourceModel Read() {
    for (unsigned i = 0; i < scene_.mNumMaterials; ++i) ReadMaterial(*scene_.mMaterials[i]);
    if (model_.materials.empty()) model_.materials.push_back({});
    const aiNode* root = scene_.mRootNode;
    if (root->mNumMeshes > 0) {
      model_.topLevelNames.push_back(NodeName(*root, 0));
      VisitNode(*root, root_, 0);
    }
    // The children of the root are the top-level nodes. An explicit stack: a file may nest
    // its nodes deeper than the call stack goes.
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> stack;
    for (unsigned c = 0; c < root->mNumChildren; ++c) {
      uint32_t topLevel = static_cast<uint32_t>(model_.topLevelNames.size());
      model_.topLevelNames.push_back(NodeName(*root->mChildren[c], topLevel));
      stack.assign(1, {root->mChildren[c], root_ * root->mTransformation});
      while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        aiMatrix4x4 global = VisitNode(*node, parent, topLevel);
        for (unsigned i = node->mNumChildren; i-- > 0;)
          stack.push_back({node->mChildren[i], global});
      }
    }
    return std::move(model_);
  }

 private:
  static std::string NodeName(const aiNode& node, size_t index) {
    return import::NodeName(node.mName.C_Str(), index);
  }

  Colour ColourOf(const aiColor4D& c) const { return ClampedColour(c.r, c.g, c.b, path_); }

  void ReadMaterial(const aiMaterial& source) {
    // The reference stays valid through the function because nothing below adds a material;
    // TextureIndex grows only the texture list.
    SourceMaterial& material = model_.materials.emplace_back();
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) material.name = name.C_Str();
    aiColor4D colour(1, 1, 1, 1);
    // The base colour of physically based materials wins over the older diffuse colour, and the
    // texture lookup below follows the same order.
    if (source.Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
        source.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
      material.base = ColourOf(colour);
    }
    int shading = 0;
    if (source.Get(AI_MATKEY_SHADING_MODEL, shading) == AI_SUCCESS) {
      material.unlit = shading == aiShadingMode_NoShading;
    }
    int twoSided = 0;
    if (source.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) material.doubleSided = twoSided;
    aiString file;
    if (source.GetTexture(aiTextureType_BASE_COLOR, 0, &file) == AI_SUCCESS ||
        source.GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS) {
      material.texture = TextureIndex(file.C_Str());
    }
  }

  int TextureIndex(const std::string& name) {
    for (size_t i = 0; i < model_.textures.size(); ++i) {
      if (model_.textures[i].name == name) return static_cast<int>(i);
    }
    const aiTexture* embedded = scene_.GetEmbeddedTexture(name.c_str());
    if (embedded == nullptr) {
      model_.textures.push_back(TextureFile(directory_, path_, name));
      return static_cast<int>(model_.textures.size() - 1);
    }
    if (embedded->mHeight != 0 || embedded->pcData == nullptr) {
      throw Failure{kExitFailedCheck,
                    path_ + ": texture \"" + name +
                        "\" is not held as a PNG or JPEG file, which is all that can be read"};
    }
    SourceTexture texture;
    texture.name = name;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(embedded->pcData);
    texture.bytes.assign(data, data + embedded->mWidth);
    model_.textures.push_back(std::move(texture));
    return static_cast<int>(model_.textures.size() - 1);
  }

  // Adds a group for a node that has meshes and returns the node's global transform in either
  // case, since its children need it even when the node itself is empty.
  aiMatrix4x4 VisitNode(const aiNode& node, const aiMatrix4x4& parent, uint32_t topLevel) {
    aiMatrix4x4 global = parent * node.mTransformation;
    if (node.mNumMeshes == 0) return global;
    SourceGroup& group = model_.groups.emplace_back();
    group.name = NodeName(node, model_.groups.size() - 1);
    group.topLevel = topLevel;
    aiMatrix3x3 normalMatrix = aiMatrix3x3(global);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling:
    // stretching X by 2 must halve a normal's x. Lengths are not restored here; the Builder
    // normalises.
    normalMatrix.Inverse().Transpose();
    bool mirrored = Determinant3(global) < 0;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
      if (node.mMeshes[i] >= scene_.mNumMeshes) continue;
      const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[i]];
      // A mesh named by several nodes is read once for each, because its vertices are stored
      // already transformed.
      ReadMesh(mesh, global, normalMatrix, mirrored, group.meshes.emplace_back());
    }
    return global;
  }

  // Each of the `count` vectors times `matrix`, appended to `out`.
  template <typename Matrix>
  static void Transform(const Matrix& matrix, const aiVector3D* vectors, unsigned count,
                        std::vector<Vec3<float>>& out) {
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      aiVector3D v = matrix * vectors[i];
      out.push_back({v.x, v.y, v.z});
    }
  }

  void ReadMesh(const aiMesh& mesh, const aiMatrix4x4& global, const aiMatrix3x3& normalMatrix,
                bool mirrored, SourceMesh& out) {
    out.name = mesh.mName.length > 0 ? mesh.mName.C_Str() : "mesh";
    out.material = mesh.mMaterialIndex < model_.materials.size() ? mesh.mMaterialIndex : 0;
    out.mirrored = mirrored;
    unsigned count = mesh.mNumVertices;
    Transform(global, mesh.mVertices, count, out.positions);
    // Normals Assimp could not make (those of points and lines) stay unusable: only the corners
    // of triangles are checked.
    if (mesh.mNormals != nullptr) Transform(normalMatrix, mesh.mNormals, count, out.normals);
    if (mesh.mTextureCoords[0] != nullptr) {
      out.uvs.reserve(count);
      for (unsigned i = 0; i < count; ++i) {
        const aiVector3D& t = mesh.mTextureCoords[0][i];
        out.uvs.push_back({t.x, t.y});
      }
    }
    if (mesh.mColors[0] != nullptr) {
      out.colours.reserve(count);
      for (unsigned i = 0; i < count; ++i) out.colours.push_back(ColourOf(mesh.mColors[0][i]));
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        if (face.mIndices[k] >= count) RefuseVertexNotHeld(path_, out.name);
      }
      std::vector<uint32_t>* list = face.mNumIndices == 3   ? &out.triangles
                                    : face.mNumIndices == 2 ? &out.lines
                                                            : nullptr;
      if (list == nullptr) {
        ++out.points;
        continue;
      }
      list->insert(list->end(), face.mIndices, face.mIndices + face.mNumIndices);
    }
    if (out.points > 0) model_.notes.push_back(PointsNote(out.points, out.name));
  }

  const aiScene& scene_;
  std::string path_;
  std::string directory_;
  aiMatrix4x4 root_;  // from the file's axes and unit to Y up (metres for FBX)
  SourceModel model_;
};

}  // namespace

uint64_t SceneTriangles(const aiScene& scene) {
  std::unordered_map<const aiNode*, uint64_t> total;
  std::unordered_set<const aiNode*> open;  // whose children are being counted
  std::vector<std::pair<const aiNode*, bool>> stack = {{scene.mRootNode, false}};
  while (!stack.empty()) {
    auto [node, childrenDone] = stack.back();
    stack.pop_back();
    if (!childrenDone) {
      if (total.contains(node)) continue;
      // A node among those it holds: the check of Assimp's scenes lets none through.
      if (!open.insert(node).second) throw Failure{kExitFailedCheck, "a node holds itself"};
      stack.push_back({node, true});
      for (unsigned c = 0; c < node->mNumChildren; ++c)
        stack.push_back({node->mChildren[c], false});
      continue;
    }
    uint64_t sum = 0;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (node->mMeshes[i] < scene.mNumMeshes)
        sum = SaturatingAdd(sum, scene.mMeshes[node->mMeshes[i]]->mNumFaces);
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
      sum = SaturatingAdd(sum, total.at(node->mChildren[c]));
    total[node] = sum;
    open.erase(node);
  }
  return total[scene.mRootNode];
}

SourceModel ReadWithAssimp(platform::FileSystem& files, const std::string& path,
                           const ReadLimits& limits) {
  // The file system refuses directories and devices, which would never end, before Assimp
  // opens the file again through it by its exact name.
  if (!files.OpenInput(path)) throw Failure{kExitUsageOrIo, path + ": cannot be opened"};
  Assimp::Importer importer;
  KeepOnlyReaderOf(importer, path);
  const std::string native = platform::NativePath(path);
  std::string refused;
  importer.SetIOHandler(AssimpFiles(files, native, refused).release());
  const unsigned steps =
      aiProcess_Triangulate | aiProcess_FlipUVs | aiProcess_ValidateDataStructure;
  const aiScene* scene = importer.ReadFile(native, steps);
  if (!refused.empty()) throw OutsideFolder(path, "file", refused);
  if (scene == nullptr) {
    // Assimp catches every exception, a failed allocation's included.
    if (MemoryRanOut()) throw std::bad_alloc();
    NotReadable(path, importer.GetErrorString());
  }
  if (scene->mRootNode == nullptr)
    throw Failure{kExitFailedCheck, path + ": the scene has no nodes"};
  RefuseAboveLimit(path, WithContext(path + ": ", "", [&] { return SceneTriangles(*scene); }),
                   "triangles", limits);
  return Reader(*scene, path).Read();
}

}  // namespace tamrosk2::tmdtool::import

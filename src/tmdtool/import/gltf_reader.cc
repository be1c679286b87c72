// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/gltf_reader.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>

#include "tmdtool/import/gltf_accessors.h"
#include "tmdtool/import/gltf_document.h"
#include "tmdtool/import/gltf_scene.h"
#include "tmdtool/import/gltf_transforms.h"
#include "tmdtool/import/model_paths.h"
#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/memory_watch.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Turns a parsed glTF document into a SourceModel: named groups of meshes with their vertices
// already moved into the scene's space, and the materials and textures they use. ReadGltf loads
// the document and hands it to a GltfReader, whose Read walks the scene, numbers the materials,
// works out each reached node's own transform and then goes down from the roots, multiplying
// transforms on the way. That order matters, since the visit of a node looks up both the material
// numbers and the transforms. Results gather in one model that Read moves out at the end, so a
// reader serves for a single call.
constexpr char kUnlit[] = "KHR_materials_unlit";
constexpr char kGlossinessMaterials[] = "KHR_materials_pbrSpecularGlossiness";

// An entry's name, or else where it stands in the file ("nodes[3]").
std::string EntryName(const std::string& name, const char* array, size_t index) {
  return NameOr(name, std::string(array) + "[" + std::to_string(index) + "]");
}

// Keeps references to the document, the path and the limits, so all three must outlive the reader.
// Textures, by contrast, get their own bytes, and the model can outlive the document.
class GltfReader {
 public:
  GltfReader(const GltfDocument& document, const std::string& path, const ReadLimits& limits)
      : document_(document),
        gltf_(document.model),
        path_(path),
        directory_(ModelDirectory(path)),
        limits_(limits),
        accessors_(document, path) {}

  SourceModel Read() {
    // Comes first: the methods below index nodes, children and meshes without a range check of
    // their own and count on the walk to have accepted them.
    SceneGraph graph = WalkScene(gltf_, accessors_, path_, limits_);
    ReadMaterials(graph.finishOrder);
    // One slot for each node of the file, so that a node's index finds its transform directly; a
    // node outside the finish order keeps a default Matrix4.
    locals_.resize(gltf_.nodes.size());
    for (int node : graph.finishOrder) {
      locals_[size_t(node)] = LocalTransform(gltf_.nodes[size_t(node)], node, path_);
    }
    // A scene of one node stands for its root, as it did when Assimp read glTF files: that
    // node is a top-level one only if it has a mesh, and its children are the others. Its
    // transform is taken times the identity, as there, where 0 x infinity makes a NaN.
    std::vector<int> tops = graph.roots;
    // With several roots `parent` stays as constructed, equal to `identity`; with a single root it
    // becomes that root's transform, which its children then start from.
    Matrix4 identity, parent;
    if (tops.size() == 1) {
      int root = tops[0];
      // A root "ship" with children "wing" and "fin" gives the top-level names ship, wing, fin (0,
      // 1, 2) if it has primitives, else only wing, fin (0, 1). Its transform reaches the children
      // either way.
      if (HasPrimitives(root)) {
        model_.topLevelNames.push_back(NodeName(root));
        VisitNode(root, identity, 0);
      }
      parent = identity * locals_[size_t(root)];
      tops = gltf_.nodes[size_t(root)].children;
    }
    for (int top : tops) {
      // Taken before the name is added, so it is the index that name is about to get.
      uint32_t topLevel = static_cast<uint32_t>(model_.topLevelNames.size());
      model_.topLevelNames.push_back(NodeName(top));
      // A stack of its own in place of recursion, so a deep chain of nodes does not use up the
      // call stack.
      std::vector<std::pair<int, Matrix4>> stack = {{top, parent}};
      while (!stack.empty()) {
        // Copies the entry, because pop_back destroys the one in the vector.
        auto [node, above] = stack.back();
        stack.pop_back();
        Matrix4 global = VisitNode(node, above, topLevel);
        const std::vector<int>& children = gltf_.nodes[size_t(node)].children;
        // Pushed last to first, so that the first child is popped first: children {4, 7} go on as
        // 7, 4, and node 4 is visited with all below it before node 7. The test comes before the
        // decrement takes effect, so the unsigned index is never used past 0 and an empty list is
        // skipped.
        for (size_t i = children.size(); i-- > 0;) stack.push_back({children[i], global});
      }
    }
    // A member is not moved by a plain return; without std::move the whole model would be copied.
    return std::move(model_);
  }

 private:
  [[noreturn]] void Fault(const std::string& sentence) const {
    throw Failure{kExitFailedCheck, path_ + ": " + sentence};
  }

  std::string NodeName(int node) const {
    return EntryName(gltf_.nodes[size_t(node)].name, "nodes", size_t(node));
  }

  // A mesh with an empty list of primitives counts as no mesh, so its node makes no group.
  bool HasPrimitives(int node) const {
    int mesh = gltf_.nodes[size_t(node)].mesh;
    return mesh >= 0 && !gltf_.meshes[size_t(mesh)].primitives.empty();
  }

  // The number is added only where it tells primitives apart: a mesh "hull" of two gives "hull-0"
  // and "hull-1", a mesh of one just "hull".
  std::string MeshName(int mesh, size_t primitive) const {
    const tinygltf::Mesh& entry = gltf_.meshes[size_t(mesh)];
    std::string name = EntryName(entry.name, "meshes", size_t(mesh));
    return entry.primitives.size() > 1 ? name + "-" + std::to_string(primitive) : name;
  }

  // glTF gives material factors and vertex colours as linear values; both come through here, so
  // both end up as sRGB.
  Colour ColourOf(float r, float g, float b) const {
    return SrgbOfLinear(ClampedColour(r, g, b, path_));
  }

  // The materials in the order the nodes reach them, each node after its children, and the
  // one for primitives without a material last.
  void ReadMaterials(const std::vector<int>& finishOrder) {
    // Only saves work when many nodes share a mesh: a second pass would find its materials
    // numbered already.
    std::vector<bool> meshSeen(gltf_.meshes.size());
    // A material still at -1 after the loop is used by no reached primitive and is left out of the
    // model. If three materials are reached in the order 2, 0, this ends as {1, -1, 0} and the
    // default material is number 2.
    materialIndex_.assign(gltf_.materials.size(), -1);
    for (int node : finishOrder) {
      int mesh = gltf_.nodes[size_t(node)].mesh;
      if (mesh < 0 || meshSeen[size_t(mesh)]) continue;
      meshSeen[size_t(mesh)] = true;
      for (const tinygltf::Primitive& primitive : gltf_.meshes[size_t(mesh)].primitives) {
        int material = primitive.material;
        if (material == -1) continue;
        // ReadPrimitive indexes materialIndex_ without a check and relies on this one. Only -1
        // means "no material"; other negative numbers are refused.
        if (material < 0 || size_t(material) >= gltf_.materials.size()) {
          Fault(EntryName(gltf_.meshes[size_t(mesh)].name, "meshes", size_t(mesh)) +
                " names material " + std::to_string(material) + ", which the file does not have");
        }
        if (materialIndex_[size_t(material)] >= 0) continue;
        materialIndex_[size_t(material)] = static_cast<int>(model_.materials.size());
        model_.materials.push_back(Material(gltf_.materials[size_t(material)], material));
      }
    }
    // Added even if each primitive names a material, so defaultMaterial_ is a valid index in every
    // model.
    defaultMaterial_ = static_cast<uint32_t>(model_.materials.size());
    model_.materials.push_back(Material(tinygltf::Material(), -1));
  }

  // `index` serves only the message of a fault. A factor of fewer than three numbers leaves the
  // base colour at its default, and a fourth, the alpha, is not read.
  SourceMaterial Material(const tinygltf::Material& entry, int index) {
    SourceMaterial material;
    material.name = entry.name;
    const std::vector<double>& factor = entry.pbrMetallicRoughness.baseColorFactor;
    if (factor.size() >= 3) {
      material.base = ColourOf(float(factor[0]), float(factor[1]), float(factor[2]));
    }
    auto unlit = entry.extensions.find(kUnlit);
    material.unlit = unlit != entry.extensions.end() && unlit->second.IsObject();
    material.doubleSided = entry.doubleSided;
    int texture = entry.pbrMetallicRoughness.baseColorTexture.index;
    // The base colour texture wins; the older extension is asked only where there is none.
    if (texture == -1) texture = GlossinessDiffuseTexture(entry);
    if (texture == -1) return material;
    if (texture < 0 || size_t(texture) >= gltf_.textures.size()) {
      Fault("material " + std::to_string(index) + " names texture " + std::to_string(texture) +
            ", which the file does not have");
    }
    int image = gltf_.textures[size_t(texture)].source;
    if (image == -1) return material;  // an image only an extension gives, none of these
    if (image < 0 || size_t(image) >= document_.images.size()) {
      Fault("texture " + std::to_string(texture) + " names image " + std::to_string(image) +
            ", which the file does not have");
    }
    material.texture = TextureIndex(size_t(image));
    return material;
  }

  // The diffuse texture of the older glossiness-based materials, taken where the file
  // says it uses that extension; -1 without one.
  int GlossinessDiffuseTexture(const tinygltf::Material& entry) const {
    const std::vector<std::string>& used = gltf_.extensionsUsed;
    auto extension = entry.extensions.find(kGlossinessMaterials);
    if (extension == entry.extensions.end() ||
        std::find(used.begin(), used.end(), kGlossinessMaterials) == used.end()) {
      return -1;
    }
    // An index that is not an integer counts as no texture. An integer is passed on as it is, and
    // Material checks it against the textures.
    const tinygltf::Value& index = extension->second.Get("diffuseTexture").Get("index");
    return index.IsInt() ? index.GetNumberAsInt() : -1;
  }

  // The texture of image `image`, made once for each image held in the file and once for
  // each name of a file beside it.
  int TextureIndex(size_t image) {
    const GltfImage& entry = document_.images[image];
    bool embedded = entry.uri.empty() || FormOf(entry.uri) == NameForm::kData;
    auto key = embedded ? std::pair(std::string(), image) : std::pair(entry.uri, size_t(0));
    // The index is recorded before the texture exists and equals the place emplace_back then gives
    // it.
    auto [at, made] = textures_.try_emplace(key, static_cast<int>(model_.textures.size()));
    if (!made) return at->second;
    SourceTexture& texture = model_.textures.emplace_back();
    if (embedded) {
      texture.name = EntryName(entry.name, "images", image);
      texture.bytes = EmbeddedBytes(entry, texture.name);
      return at->second;
    }
    // The file is looked up by its decoded name, while the texture keeps the spelling of the file.
    // The name is set second because this assignment replaces the whole texture.
    texture = TextureFile(directory_, path_, DecodedUri(entry.uri));
    texture.name = entry.uri;
    return at->second;
  }

  std::vector<uint8_t> EmbeddedBytes(const GltfImage& entry, const std::string& name) const {
    if (!entry.uri.empty()) {
      std::optional<std::vector<uint8_t>> bytes = DataUriBytes(entry.uri);
      if (!bytes)
        Fault("texture \"" + name + "\": its data URI is not base64 text of less than 2 GiB");
      return std::move(*bytes);
    }
    std::span<const uint8_t> bytes =
        accessors_.ViewBytes(entry.bufferView, "image \"" + name + "\"");
    // Copied, since the view points into the document's storage, which is gone once ReadGltf
    // returns.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

  // Returns the node's global transform even when it has nothing to draw, because its children
  // need it. Vertices are stored already transformed, so a mesh used by two nodes is read twice,
  // once for each.
  Matrix4 VisitNode(int node, const Matrix4& parent, uint32_t topLevel) {
    Matrix4 global = parent * locals_[size_t(node)];
    if (!HasPrimitives(node)) return global;
    SourceGroup& group = model_.groups.emplace_back();
    group.name = NodeName(node);
    group.topLevel = topLevel;
    NormalMatrix normals = NormalMatrixOf(global);
    // Only recorded: the corners of the triangles keep their order here, whatever the transform
    // does to their winding.
    bool mirrored = Mirrors(global);
    int mesh = gltf_.nodes[size_t(node)].mesh;
    const std::vector<tinygltf::Primitive>& primitives = gltf_.meshes[size_t(mesh)].primitives;
    for (size_t p = 0; p < primitives.size(); ++p) {
      SourceMesh& out = group.meshes.emplace_back();
      out.name = MeshName(mesh, p);
      out.mirrored = mirrored;
      ReadPrimitive(primitives[p], global, normals, out);
    }
    return global;
  }

  // The accessor of the attribute `use.what`, checked to hold `count` elements; -1 where the
  // primitive has none.
  int Attribute(const tinygltf::Primitive& primitive, const AccessorUse& use, uint64_t count,
                const SourceMesh& mesh) const {
    auto found = primitive.attributes.find(use.what);
    if (found == primitive.attributes.end()) return -1;
    uint64_t elements = accessors_.Count(found->second, use);
    // The counts must agree because the callers step through the attribute's values with the
    // vertex count.
    if (elements != count) {
      Fault("mesh \"" + mesh.name + "\": its " + use.what + " has " + std::to_string(elements) +
            " elements for its " + std::to_string(count) + " vertices");
    }
    return found->second;
  }

  void ReadPrimitive(const tinygltf::Primitive& primitive, const Matrix4& global,
                     const NormalMatrix& normalMatrix, SourceMesh& out) {
    int material = primitive.material;
    out.material =
        material == -1 ? defaultMaterial_ : static_cast<uint32_t>(materialIndex_[size_t(material)]);
    auto position = primitive.attributes.find("POSITION");
    // The mesh was added to its group before this call, so one left out stays there with a name
    // and a material but no vertices or faces, and a note says why.
    if (position == primitive.attributes.end() || primitive.mode < TINYGLTF_MODE_POINTS ||
        primitive.mode > TINYGLTF_MODE_TRIANGLE_FAN) {
      model_.notes.push_back(
          "left out: mesh \"" + out.name + "\" (" +
          (position == primitive.attributes.end()
               ? std::string("it has no positions")
               : "glTF has no primitive mode " + std::to_string(primitive.mode)) +
          ")");
      return;
    }
    uint64_t count = accessors_.Count(position->second, kPositionUse);
    // Vertex numbers are 32-bit: ReadFaces gets the count cast to uint32_t, which loses nothing
    // after this check.
    if (count > UINT32_MAX) Fault("mesh \"" + out.name + "\" has more vertices than can be read");
    std::vector<float> values = accessors_.Floats(position->second, kPositionUse);
    out.positions.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      // Three floats a vertex, so vertex 2 comes from values 6, 7 and 8.
      out.positions.push_back(
          TransformPoint(global, {values[3 * i], values[3 * i + 1], values[3 * i + 2]}));
    }
    // Normals need a matrix of their own: under a scale that differs by axis, the one for points
    // would tilt them off their surface.
    if (int normals = Attribute(primitive, kNormalUse, count, out); normals >= 0) {
      values = accessors_.Floats(normals, kNormalUse);
      out.normals.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        out.normals.push_back(
            TransformNormal(normalMatrix, {values[3 * i], values[3 * i + 1], values[3 * i + 2]}));
      }
    }
    ReadTexcoordsAndColours(primitive, count, out);
    ReadFaces(primitive, static_cast<uint32_t>(count), out);
  }

  void ReadTexcoordsAndColours(const tinygltf::Primitive& primitive, uint64_t count,
                               SourceMesh& out) const {
    if (int uvs = Attribute(primitive, kTexcoordUse, count, out); uvs >= 0) {
      std::vector<float> values = accessors_.Floats(uvs, kTexcoordUse);
      out.uvs.reserve(count);
      for (size_t i = 0; i < count; ++i) out.uvs.push_back({values[2 * i], values[2 * i + 1]});
    }
    if (int colours = Attribute(primitive, kColourUse, count, out); colours >= 0) {
      std::vector<float> values = accessors_.Floats(colours, kColourUse);
      // Colours may come with or without alpha, so the step is the accessor's own: with four
      // components, vertex 1 reads values 4, 5 and 6 and skips the alpha at 7.
      size_t n = size_t(accessors_.ComponentCount(colours, kColourUse));
      out.colours.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        out.colours.push_back(ColourOf(values[n * i], values[n * i + 1], values[n * i + 2]));
      }
    }
  }

  // The primitive's triangles, lines or points, each triangle's corners in the order in which
  // Assimp gave them (the odd triangles of a strip from the second corner on).
  void ReadFaces(const tinygltf::Primitive& primitive, uint32_t vertices, SourceMesh& out) {
    uint64_t n = FaceSourceCount(primitive, accessors_);
    std::vector<uint32_t> indices;
    // Points are only counted, so their indices are not read.
    if (primitive.indices != -1 && primitive.mode != TINYGLTF_MODE_POINTS) {
      indices = accessors_.Integers(primitive.indices, kIndicesUse);
    }
    // Checked before a face is built, so that no triangle or line can name a vertex the mesh does
    // not hold.
    for (uint32_t index : indices) {
      if (index >= vertices) RefuseVertexNotHeld(path_, out.name);
    }
    // Without indices the corners are the vertices in order: triangle 1 of a plain list is then
    // vertices 3, 4, 5.
    auto at = [&](uint64_t k) { return indices.empty() ? static_cast<uint32_t>(k) : indices[k]; };
    auto triangle = [&](uint64_t a, uint64_t b, uint64_t c) {
      out.triangles.insert(out.triangles.end(), {at(a), at(b), at(c)});
    };
    auto line = [&](uint64_t a, uint64_t b) { out.lines.insert(out.lines.end(), {at(a), at(b)}); };
    PrimitiveCounts counts = CountsOf(primitive.mode, n);
    out.triangles.reserve(3 * counts.triangles);
    out.lines.reserve(2 * counts.lines);
    for (uint64_t f = 0; f < counts.triangles; ++f) {
      if (primitive.mode == TINYGLTF_MODE_TRIANGLES) triangle(3 * f, 3 * f + 1, 3 * f + 2);
      // Each triangle of a fan shares corner 0: (0, 1, 2), then (0, 2, 3).
      if (primitive.mode == TINYGLTF_MODE_TRIANGLE_FAN) triangle(0, f + 1, f + 2);
      if (primitive.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // A strip's winding flips with each triangle, and swapping the first two corners of the
        // odd ones undoes it: (0, 1, 2), (2, 1, 3), (2, 3, 4).
        f % 2 == 1 ? triangle(f + 1, f, f + 2) : triangle(f, f + 1, f + 2);
      }
    }
    for (uint64_t l = 0; l < counts.lines; ++l) {
      if (primitive.mode == TINYGLTF_MODE_LINE) line(2 * l, 2 * l + 1);
      if (primitive.mode != TINYGLTF_MODE_LINE) line(l, (l + 1) % n);  // a strip, or a loop
    }
    RefuseNonFiniteCorners(out, path_);
    out.points = counts.points;
    if (out.points > 0) model_.notes.push_back(PointsNote(out.points, out.name));
  }

  const GltfDocument& document_;
  const tinygltf::Model& gltf_;
  const std::string& path_;
  std::string directory_;
  const ReadLimits& limits_;
  AccessorReader accessors_;
  std::vector<Matrix4> locals_;     // each node's own transform
  std::vector<int> materialIndex_;  // each material's index in the model, or -1
  uint32_t defaultMaterial_ = 0;    // the material of primitives without one
  std::map<std::pair<std::string, size_t>, int> textures_;  // by file name, or by image
  SourceModel model_;
};

}  // namespace

SourceModel ReadGltf(platform::FileSystem& files, const std::string& path,
                     const ReadLimits& limits) {
  try {
    // The extension alone decides: "glb" is read as a GLB container, anything else as JSON text.
    GltfDocument document = ReadGltfDocument(files, path, Extension(path) == "glb");
    // The handlers for Failure and bad_alloc must stand before the general ones, which would
    // otherwise report a precise failure or a lack of memory as an unreadable file.
    return GltfReader(document, path, limits).Read();
  } catch (const Failure&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // An exception of another type may stem from a failed allocation, so memory is asked about
    // before the file is blamed.
    if (MemoryRanOut()) throw std::bad_alloc();
    NotReadable(path, e.what());
  } catch (...) {
    NotReadable(path);
  }
}

}  // namespace tamrosk2::tmdtool::import

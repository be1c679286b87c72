// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/obj_reader.h"

#include <new>
#include <span>

#include "tmdtool/import/obj_materials.h"
#include "tmdtool/import/obj_outline.h"
#include "tmdtool/import/polygon_split.h"
#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"
#include "tmdtool/util/memory_watch.h"

namespace tamrosk2::tmdtool::import {
namespace {

// What tinyobjloader read of an OBJ file and its MTL files.
struct ObjNumbers {
  tinyobj::attrib_t attrib;  // a colour for every vertex: white for one that gives none
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
};

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "no reason given" : line;
}

ObjNumbers LoadNumbers(platform::FileSystem& files, const std::string& path,
                       std::string_view text) {
  ObjNumbers numbers;
  MtlFiles mtl(files, path);
  TextStream stream(text);
  std::string warning, error;
  // Faces as the file gives them, the corners of each in order, cut into triangles here.
  bool read = tinyobj::LoadObj(&numbers.attrib, &numbers.shapes, &numbers.materials, &warning,
                               &error, &stream, &mtl, /*triangulate=*/false,
                               /*default_vcols_fallback=*/true);
  // Its string streams take a failed allocation for a name that is not there.
  if (MemoryRanOut()) throw std::bad_alloc();
  if (!read) NotReadable(path, FirstLine(error));
  mtl.ReadFallback(numbers.materials);
  return numbers;
}

// The corners of the faces as tinyobjloader keeps them, one face after another over its
// shapes, which begin where the file's objects and groups do.
class FaceCorners {
 public:
  explicit FaceCorners(const std::vector<tinyobj::shape_t>& shapes) : shapes_(shapes) {}

  // The corners of the next face, which has `count`; throws Failure when the shapes hold
  // no such face, which a file that the outline and tinyobjloader read alike never does.
  std::span<const tinyobj::index_t> Next(uint32_t count, const std::string& path) {
    while (shape_ < shapes_.size() && at_ == Corners().size()) ++shape_, at_ = 0;
    if (shape_ == shapes_.size() || Corners().size() - at_ < count) Mismatch(path);
    std::span<const tinyobj::index_t> face(Corners().data() + at_, count);
    at_ += count;
    return face;
  }

  // Throws as Next when corners are left.
  void End(const std::string& path) {
    while (shape_ < shapes_.size() && at_ == Corners().size()) ++shape_, at_ = 0;
    if (shape_ != shapes_.size()) Mismatch(path);
  }

 private:
  const std::vector<tinyobj::index_t>& Corners() const { return shapes_[shape_].mesh.indices; }

  [[noreturn]] static void Mismatch(const std::string& path) {
    NotReadable(path, "its faces are not where its statements put them");
  }

  const std::vector<tinyobj::shape_t>& shapes_;
  size_t shape_ = 0;
  size_t at_ = 0;
};

// The meshes of the runs, each corner of a face and each end of a line its own vertex.
class MeshBuilder {
 public:
  MeshBuilder(const ObjNumbers& numbers, const ObjOutline& outline, const std::string& path)
      : attrib_(numbers.attrib), outline_(outline), path_(path), corners_(numbers.shapes) {}

  SourceMesh Mesh(const ObjRun& run, uint32_t material) {
    SourceMesh mesh;
    mesh.name = run.mesh;
    mesh.material = material;
    mesh.points = run.points;
    // Two walks over the faces: which attributes the mesh has, then its vertices.
    FaceCorners faces = corners_;
    Attributes(faces, run, mesh);
    for (uint64_t f = 0; f < run.faces; ++f) {
      uint32_t first = static_cast<uint32_t>(mesh.positions.size());
      for (const tinyobj::index_t& corner : NextFace(corners_, run, f)) Vertex(corner, mesh);
      SplitFace(std::span(mesh.positions).subspan(first), first, mesh.triangles);
    }
    for (uint32_t v : run.lines) {
      mesh.lines.push_back(static_cast<uint32_t>(mesh.positions.size()));
      Vertex({static_cast<int>(v), -1, -1}, mesh);
    }
    return mesh;
  }

  void End() { corners_.End(path_); }

 private:
  std::span<const tinyobj::index_t> NextFace(FaceCorners& faces, const ObjRun& run, uint64_t f) {
    return faces.Next(outline_.faceCorners[run.firstFace + f], path_);
  }

  // Which attributes the mesh has: normals and texture coordinates where a corner of one of
  // its faces gives them, colours where one of its vertices does.
  void Attributes(FaceCorners& faces, const ObjRun& run, SourceMesh& mesh) {
    normals_ = uvs_ = colours_ = false;
    size_t count = run.lines.size();
    for (uint64_t f = 0; f < run.faces; ++f) {
      std::span<const tinyobj::index_t> face = NextFace(faces, run, f);
      count += face.size();
      for (const tinyobj::index_t& corner : face) {
        normals_ |= corner.normal_index >= 0;
        uvs_ |= corner.texcoord_index >= 0;
        colours_ |= Coloured(corner.vertex_index);
      }
    }
    for (uint32_t v : run.lines) colours_ |= Coloured(int(v));
    mesh.positions.reserve(count);
    if (normals_) mesh.normals.reserve(count);
    if (uvs_) mesh.uvs.reserve(count);
    if (colours_) mesh.colours.reserve(count);
  }

  bool Coloured(int vertex) const {
    return vertex >= 0 && size_t(vertex) < outline_.coloured.size() && outline_.coloured[vertex];
  }

  // Element `index` of `list`, `size` numbers each, checked.
  const float* Element(const std::vector<float>& list, int index, size_t size,
                       const SourceMesh& mesh, const char* what) const {
    if (index < 0 || size_t(index) >= list.size() / size) {
      throw Failure{kExitFailedCheck,
                    path_ + ": mesh \"" + mesh.name + "\" names " + what + " it does not have"};
    }
    return &list[size_t(index) * size];
  }

  // A corner without a normal gets none to use, one without texture coordinates (0, 0).
  void Vertex(const tinyobj::index_t& corner, SourceMesh& mesh) {
    const float* p = Element(attrib_.vertices, corner.vertex_index, 3, mesh, "a vertex");
    mesh.positions.push_back({p[0], p[1], p[2]});
    if (normals_) {
      const float* n = corner.normal_index < 0
                           ? nullptr
                           : Element(attrib_.normals, corner.normal_index, 3, mesh, "a normal");
      mesh.normals.push_back(n == nullptr ? Vec3<float>{} : Vec3<float>{n[0], n[1], n[2]});
    }
    if (uvs_) {
      const float* t = corner.texcoord_index < 0 ? nullptr
                                                 : Element(attrib_.texcoords, corner.texcoord_index,
                                                           2, mesh, "a texture coordinate");
      // The file puts v = 0 at the image's bottom row.
      mesh.uvs.push_back(t == nullptr ? Vec2{0, 1} : Vec2{t[0], 1.0f - t[1]});
    }
    if (colours_) {
      const float* c = &attrib_.colors[size_t(corner.vertex_index) * 3];
      mesh.colours.push_back(ClampedColour(c[0], c[1], c[2], path_));
    }
  }

  const tinyobj::attrib_t& attrib_;
  const ObjOutline& outline_;
  const std::string& path_;
  FaceCorners corners_;
  bool normals_ = false, uvs_ = false, colours_ = false;
};

uint64_t TrianglesOf(const ObjOutline& outline) {
  uint64_t triangles = 0;
  for (uint32_t corners : outline.faceCorners) triangles += corners - 2;
  return triangles;
}

// The text with each backslash at the end of a line and that line break left out: the
// statement goes on on the next line. Only a file that has such a line is copied.
std::string_view JoinedLines(std::string_view text, std::string& joined) {
  auto continues = [&](size_t at) {
    return text[at] == '\\' && at + 1 < text.size() &&
           (text[at + 1] == '\n' || text[at + 1] == '\r');
  };
  size_t at = text.find('\\');
  while (at != std::string_view::npos && !continues(at)) at = text.find('\\', at + 1);
  if (at == std::string_view::npos) return text;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!continues(i)) {
      joined += text[i];
    } else {
      i += text.substr(i + 1, 2) == "\r\n" ? 2 : 1;
    }
  }
  return joined;
}

}  // namespace

SourceModel ReadObj(platform::FileSystem& files, const std::string& path,
                    const ReadLimits& limits) {
  std::vector<uint8_t> bytes = ReadInputFile(files, path);
  std::string joined;
  std::string_view text = JoinedLines(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), joined);
  ObjOutline outline = OutlineObj(text, path);
  RefuseAboveLimit(path, TrianglesOf(outline), "triangles", limits);
  ObjNumbers numbers = LoadNumbers(files, path, text);
  bytes = {};
  joined = {};
  SourceModel model;
  std::vector<uint32_t> materials = AddObjMaterials(numbers.materials, outline.runs, path, model);
  for (size_t s = 0; s < outline.sections.size(); ++s)
    model.topLevelNames.push_back(NodeName(outline.sections[s], s));
  MeshBuilder builder(numbers, outline, path);
  for (size_t r = 0; r < outline.runs.size(); ++r) {
    const ObjRun& run = outline.runs[r];
    if (run.Empty()) continue;
    if (model.groups.empty() || model.groups.back().topLevel != run.section) {
      SourceGroup& group = model.groups.emplace_back();
      group.name = NodeName(outline.sections[run.section], model.groups.size() - 1);
      group.topLevel = run.section;
    }
    model.groups.back().meshes.push_back(builder.Mesh(run, materials[r]));
    if (run.points > 0) model.notes.push_back(PointsNote(run.points, run.mesh));
  }
  builder.End();
  return model;
}

}  // namespace tamrosk2::tmdtool::import

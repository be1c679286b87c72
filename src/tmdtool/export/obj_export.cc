// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/export/obj_export.h"

#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

std::string N(uint64_t value) { return std::to_string(value); }

// A material: the packet's flat colour (Gouraud colours averaged), its texture page and CLUT,
// lit or not.
struct Material {
  Rgb colour;
  bool textured = false;
  uint16_t texturePage = 0, clut = 0;
  bool lit = false;
  auto Key() const {
    return std::tuple(colour.r, colour.g, colour.b, textured, texturePage, clut, lit);
  }
  bool operator<(const Material& other) const { return Key() < other.Key(); }

  std::string Name() const {
    char buffer[64];
    if (textured) {
      std::snprintf(buffer, sizeof buffer, "%stpage_%04x_clut_%04x_rgb_%02x%02x%02x",
                    lit ? "" : "unlit_", texturePage, clut, colour.r, colour.g, colour.b);
    } else {
      std::snprintf(buffer, sizeof buffer, "%srgb_%02x%02x%02x", lit ? "" : "unlit_", colour.r,
                    colour.g, colour.b);
    }
    return buffer;
  }
};

Material MaterialOf(const DecodedPacket& packet) {
  Material material;
  material.textured = packet.traits.textured;
  material.lit = packet.traits.lit;
  if (material.textured) {
    material.texturePage = packet.texturePage;
    material.clut = packet.clut;
  }
  if (packet.colourCount == 0) {
    material.colour = Rgb{128, 128, 128};  // lit textured packets carry no colour
  } else {
    unsigned r = 0, g = 0, b = 0;
    for (int k = 0; k < packet.colourCount; ++k) {
      r += packet.colours[k].r;
      g += packet.colours[k].g;
      b += packet.colours[k].b;
    }
    unsigned n = unsigned(packet.colourCount), half = n / 2;
    material.colour =
        Rgb{uint8_t((r + half) / n), uint8_t((g + half) / n), uint8_t((b + half) / n)};
  }
  return material;
}

std::string Channel(uint8_t value, double unit) {
  double v = value / unit;
  return FormatFixed4(v > 1 ? 1 : v);
}

class Exporter {
 public:
  explicit Exporter(const TmdFile& file) : file_(file) {}

  ObjFiles Run(std::string_view sourceName, std::string_view mtlName) {
    std::optional<TmdHeader> header = file_.Header();
    uint32_t objects = header && file_.TableFits() ? header->objectCount : 0;
    obj_ = "# " + std::string(sourceName) + " as Wavefront OBJ, written by tmdtool: " + N(objects) +
           (objects == 1 ? " object.\n" : " objects.\n") +
           "# Coordinates are turned half a turn about X (x, -y, -z): the model's up, -Y, is up\n"
           "# here. Faces wind counter-clockwise seen from the side their normals point to (one\n"
           "# without normals: the side from which the file's order runs clockwise, Y down); a\n"
           "# quadrilateral is two triangles, its vertices (0, 1, 2) and (1, 3, 2) in the file.\n"
           "# Texture coordinates span the 256 x 256 texture page.\n"
           "mtllib " +
           std::string(mtlName) + "\n";
    for (uint32_t i = 0; i < objects; ++i) Object(i, *file_.Object(i));
    ObjFiles out;
    out.obj = std::move(obj_);
    out.mtl = "# Materials of " + std::string(sourceName) +
              ": the flat colour of each packet (Gouraud colours averaged); a textured one\n"
              "# is named by its texture page and CLUT, its colour scaled so that 128 is 1.\n";
    for (const auto& [material, used] : materials_) {
      double unit = material.textured ? 128 : 255;
      out.mtl += "\nnewmtl " + material.Name() + "\nKd " + Channel(material.colour.r, unit) + " " +
                 Channel(material.colour.g, unit) + " " + Channel(material.colour.b, unit) +
                 "\nillum " + (material.lit ? "1" : "0") + "\n";
    }
    return out;
  }

 private:
  // The OBJ index (from 1) of the first entry of a vector section, written on first use.
  uint64_t Section(std::map<std::pair<uint32_t, uint32_t>, uint64_t>& written, uint64_t& count,
                   const char* keyword, uint32_t offset, uint32_t entries, bool normal,
                   uint32_t& available) {
    auto [it, fresh] = written.try_emplace({offset, entries}, count + 1);
    available = 0;
    for (uint32_t k = 0; k < entries; ++k) {
      std::optional<Vector3> v = file_.VectorAt(offset, k);
      if (!v) break;
      ++available;
      if (!fresh) continue;
      // Half a turn about X keeps the handedness: x, -y, -z.
      if (normal) {
        obj_ += std::string(keyword) + " " + FormatReal(v->x / 4096.0) + " " +
                FormatReal(-v->y / 4096.0) + " " + FormatReal(-v->z / 4096.0) + "\n";
      } else {
        obj_ += std::string(keyword) + " " + std::to_string(v->x) + " " +
                std::to_string(-int(v->y)) + " " + std::to_string(-int(v->z)) + "\n";
      }
    }
    if (fresh) count += available;
    return it->second;
  }

  uint64_t TextureCoordinate(Uv uv) {
    auto [it, fresh] = uvs_.try_emplace({uv.u, uv.v}, uvCount_ + 1);
    if (fresh) {
      ++uvCount_;
      obj_ += "vt " + FormatReal(uv.u / 256.0) + " " + FormatReal(1 - uv.v / 256.0) + "\n";
    }
    return it->second;
  }

  void Object(uint32_t index, const ObjectTableEntry& entry) {
    obj_ += "o object_" + N(index) + "\n";
    uint32_t vertices = 0, normals = 0;
    uint64_t vBase = Section(vertexSections_, vertexCount_, "v", entry.vertexOffset,
                             entry.vertexCount, false, vertices);
    uint64_t nBase = Section(normalSections_, normalCount_, "vn", entry.normalOffset,
                             entry.normalCount, true, normals);
    PacketWalk walk(file_, entry);
    std::string current;
    while (std::optional<RawPacket> raw = walk.Next()) {
      uint32_t k = walk.NextIndex() - 1;
      std::optional<DecodedPacket> decoded = DecodeRawPacket(*raw);
      if (!decoded) {
        obj_ += "# packet " + N(k) + ": mode " + Hex(raw->mode, 2) + " is not exported\n";
        continue;
      }
      const DecodedPacket& p = *decoded;
      bool inside = true;
      for (int j = 0; j < p.vertexCount; ++j) inside &= p.vertices[j] < vertices;
      for (int j = 0; j < p.normalCount; ++j) inside &= p.normals[j] < normals;
      if (!inside) {
        obj_ += "# packet " + N(k) + ": an index lies past the object's vertices or normals\n";
        continue;
      }
      if (p.traits.kind == PolygonKind::kSprite) {
        obj_ += "# packet " + N(k) + ": sprite at vertex " + N(vBase + p.vertices[0]) + ", " +
                N(p.width) + " x " + N(p.height) + " texels from (" + N(p.uv[0].u) + ", " +
                N(p.uv[0].v) + "), texture page " + Hex(p.texturePage, 4) + ", CLUT " +
                Hex(p.clut, 4) + "\n";
        continue;
      }
      Material material = MaterialOf(p);
      materials_[material] = true;
      if (material.Name() != current) {
        current = material.Name();
        obj_ += "usemtl " + current + "\n";
      }
      auto corner = [&](int j) {
        std::string text = N(vBase + p.vertices[j]);
        bool uv = p.uvCount > j;
        bool normal = p.normalCount > 0;
        if (uv || normal) text += "/";
        if (uv) text += N(TextureCoordinate(p.uv[j]));
        if (normal) text += "/" + N(nBase + p.normals[p.normalCount == 1 ? 0 : j]);
        return text;
      };
      // A face is wound counter-clockwise seen from where it faces: where its normals point
      // when it has them, else the front that the file's order gives when taken as clockwise
      // on a screen whose Y runs down (so its last two corners swap here).
      auto face = [&](int a, int b, int c) {
        std::string ca = corner(a), cb = corner(b), cc = corner(c);
        bool keepOrder = p.normalCount > 0 && FacesAgainstNormals(entry, p, a, b, c);
        obj_ += "f " + ca + " " + (keepOrder ? cb + " " + cc : cc + " " + cb) + "\n";
      };
      switch (p.traits.kind) {
        case PolygonKind::kTriangle:
          face(0, 1, 2);
          break;
        case PolygonKind::kQuadrilateral:
          face(0, 1, 2);
          face(1, 3, 2);
          break;
        case PolygonKind::kLine:
          obj_ += "l " + N(vBase + p.vertices[0]) + " " + N(vBase + p.vertices[1]) + "\n";
          break;
        default:
          break;
      }
    }
  }

  // OBJ coordinates of entry `index` of a vector section: half a turn about X.
  std::array<double, 3> Turned(uint32_t offset, uint32_t index) const {
    Vector3 v = file_.VectorAt(offset, index).value_or(Vector3{});
    return {double(v.x), -double(v.y), -double(v.z)};
  }

  // True when the face (a, c, b), the order the file's own winding gives, turns its back on
  // the normals of its corners.
  bool FacesAgainstNormals(const ObjectTableEntry& entry, const DecodedPacket& p, int a, int b,
                           int c) const {
    std::array<double, 3> va = Turned(entry.vertexOffset, p.vertices[a]);
    std::array<double, 3> vb = Turned(entry.vertexOffset, p.vertices[b]);
    std::array<double, 3> vc = Turned(entry.vertexOffset, p.vertices[c]);
    std::array<double, 3> e1{}, e2{}, sum{};
    for (int k = 0; k < 3; ++k) {
      e1[k] = vc[k] - va[k];
      e2[k] = vb[k] - va[k];
    }
    std::array<double, 3> n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
    for (int j : {a, b, c}) {
      std::array<double, 3> normal =
          Turned(entry.normalOffset, p.normals[p.normalCount == 1 ? 0 : j]);
      for (int k = 0; k < 3; ++k) sum[k] += normal[k];
    }
    return n[0] * sum[0] + n[1] * sum[1] + n[2] * sum[2] < 0;
  }

  const TmdFile& file_;
  std::string obj_;
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> vertexSections_, normalSections_;
  uint64_t vertexCount_ = 0, normalCount_ = 0, uvCount_ = 0;
  std::map<std::pair<int, int>, uint64_t> uvs_;
  std::map<Material, bool> materials_;
};

}  // namespace

ObjFiles ExportObj(const TmdFile& file, std::string_view sourceName, std::string_view mtlName) {
  return Exporter(file).Run(sourceName, mtlName);
}

std::string MtlPathFor(std::string_view objPath) {
  std::string path(objPath);
  if (path.size() >= 4) {
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (tail == ".obj") return path.substr(0, path.size() - 4) + ".mtl";
  }
  return path + ".mtl";
}

}  // namespace tamrosk2::tmdtool

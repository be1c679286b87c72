// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/export/obj_export.h"

#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "platform/ascii_case.h"
#include "tmdtool/tmd/tmd_file.h"
#include "tmdtool/util/geometry.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Turns a TMD model into OBJ text and its material library in one walk over the objects and their
// packets. Each object first writes its vertex and normal sections, then its packets become faces,
// lines or comments that refer to those entries. OBJ numbers its entries from 1 across the whole
// file, so the counters and maps are shared by all objects and have to advance in step with the
// lines written. Materials are collected during the walk and written afterwards, so the library
// depends on the walk being finished. An exporter serves a single run, because its text is moved
// out at the end.
std::string N(uint64_t value) { return std::to_string(value); }

// A material: the packet's flat colour (Gouraud colours averaged), its texture page and CLUT,
// lit or not.
struct Material {
  Rgb colour;
  bool textured = false;
  uint16_t texturePage = 0, clut = 0;
  bool lit = false;
  // Key and Name have to tell apart the same fields: the map of materials goes by the one, usemtl
  // and newmtl by the other. A field in Key alone would give the library two materials of one
  // name.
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
  // Copied for textured packets only, so that untextured ones of equal colour and lighting share a
  // material whatever these fields hold.
  if (material.textured) {
    material.texturePage = packet.texturePage;
    material.clut = packet.clut;
  }
  // For a textured material this is neutral: the library divides by 128, which makes Kd 1 and
  // leaves the texture's colours as they are.
  if (packet.colourCount == 0) {
    material.colour = Rgb{128, 128, 128};  // lit textured packets carry no colour
  } else {
    unsigned r = 0, g = 0, b = 0;
    for (int k = 0; k < packet.colourCount; ++k) {
      r += packet.colours[k].r;
      g += packet.colours[k].g;
      b += packet.colours[k].b;
    }
    // Adding half the count rounds to the nearest value: 10, 11 and 11 give (32 + 1) / 3 = 11,
    // where plain division would give 10.
    unsigned n = unsigned(packet.colourCount), half = n / 2;
    material.colour =
        Rgb{uint8_t((r + half) / n), uint8_t((g + half) / n), uint8_t((b + half) / n)};
  }
  return material;
}

// `unit` is the value that counts as full strength. A textured packet's colour can exceed its 128,
// and 200 / 128 = 1.5625 is written as 1.
std::string Channel(uint8_t value, double unit) {
  double v = value / unit;
  return FormatFixed4(v > 1 ? 1 : v);
}

class Exporter {
 public:
  explicit Exporter(const TmdFile& file) : file_(file) {}

  ObjFiles Run(std::string_view sourceName, std::string_view mtlName) {
    std::optional<TmdHeader> header = file_.Header();
    // Without a header, or with a table that does not fit, the count is 0 and the output holds no
    // objects. The loop below dereferences Object(i) unchecked and relies on this.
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
    // The map's order puts the library in order of colour first, not of first use, so equal input
    // gives equal text.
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
    // Objects that name the same offset and count share one copy of the section, and later ones
    // get the index stored here. After 8 vertices a new section starts at 9. The same offset with
    // another count is written again.
    auto [it, fresh] = written.try_emplace({offset, entries}, count + 1);
    // Counted on every call, even when the section is already written, since each object needs the
    // limit for its own index checks.
    available = 0;
    for (uint32_t k = 0; k < entries; ++k) {
      std::optional<Vector3> v = file_.VectorAt(offset, k);
      // A section that runs past the end of the file is cut at its first unreadable entry.
      if (!v) break;
      ++available;
      if (!fresh) continue;
      Vec3<int> t = HalfTurnAboutX(*v);
      if (normal) {
        // Normals are fixed point with 4096 as 1; positions stay whole model units.
        obj_ += std::string(keyword) + " " + FormatReal(t.x / 4096.0) + " " +
                FormatReal(t.y / 4096.0) + " " + FormatReal(t.z / 4096.0) + "\n";
      } else {
        obj_ += std::string(keyword) + " " + std::to_string(t.x) + " " + std::to_string(t.y) + " " +
                std::to_string(t.z) + "\n";
      }
    }
    // Grows by the entries written, not by those the table claims, or every later index would be
    // off.
    if (fresh) count += available;
    return it->second;
  }

  uint64_t TextureCoordinate(Uv uv) {
    // Each (u, v) pair is written once for the whole file, whichever object or texture page uses
    // it.
    auto [it, fresh] = uvs_.try_emplace({uv.u, uv.v}, uvCount_ + 1);
    if (fresh) {
      ++uvCount_;
      // V runs down in the file and up in OBJ: (64, 64) becomes 0.25 0.75.
      obj_ += "vt " + FormatReal(uv.u / 256.0) + " " + FormatReal(1 - uv.v / 256.0) + "\n";
    }
    return it->second;
  }

  // Where an object's vertex and normal sections begin in the OBJ lists, and how many of their
  // entries lie inside the file.
  struct Sections {
    uint64_t vertexBase = 0, normalBase = 0;
    uint32_t vertices = 0, normals = 0;
  };

  void Object(uint32_t index, const ObjectTableEntry& entry) {
    obj_ += "o object_" + N(index) + "\n";
    current_.clear();  // each object names its first material
    Sections sections;
    // Both sections come before the packets, which need the bases to number their corners and the
    // available counts to check their indices.
    sections.vertexBase = Section(vertexSections_, vertexCount_, "v", entry.vertexOffset,
                                  entry.vertexCount, false, sections.vertices);
    sections.normalBase = Section(normalSections_, normalCount_, "vn", entry.normalOffset,
                                  entry.normalCount, true, sections.normals);
    PacketWalk walk(file_, entry);
    while (std::optional<RawPacket> raw = walk.Next()) {
      // The walk has already moved past the packet it returned, hence the - 1.
      uint32_t k = walk.NextIndex() - 1;
      std::optional<DecodedPacket> decoded = DecodeRawPacket(*raw);
      if (!decoded) {
        obj_ += "# packet " + N(k) + ": mode " + Hex(raw->mode, 2) + " is not exported\n";
        continue;
      }
      Packet(entry, sections, k, *decoded);
    }
  }

  // Packet `k` of the object, as faces, a line or a comment.
  void Packet(const ObjectTableEntry& entry, const Sections& sections, uint32_t k,
              const DecodedPacket& p) {
    // Checked against the entries really written, before the packet adds any text. An index past
    // them would silently point into another object's section or at nothing.
    bool inside = true;
    for (int j = 0; j < p.vertexCount; ++j) inside &= p.vertices[j] < sections.vertices;
    for (int j = 0; j < p.normalCount; ++j) inside &= p.normals[j] < sections.normals;
    if (!inside) {
      obj_ += "# packet " + N(k) + ": an index lies past the object's vertices or normals\n";
      return;
    }
    // Sprites return before UseMaterial, so a material that only sprites have does not reach the
    // library.
    if (p.traits.kind == PolygonKind::kSprite) {
      obj_ += "# packet " + N(k) + ": sprite at vertex " + N(sections.vertexBase + p.vertices[0]) +
              ", " + N(p.width) + " x " + N(p.height) + " texels from (" + N(p.uv[0].u) + ", " +
              N(p.uv[0].v) + "), texture page " + Hex(p.texturePage, 4) + ", CLUT " +
              Hex(p.clut, 4) + "\n";
      return;
    }
    UseMaterial(MaterialOf(p));
    switch (p.traits.kind) {
      case PolygonKind::kTriangle:
      case PolygonKind::kQuadrilateral:
        for (const std::array<int, 3>& inFile : FileTriangles(p.traits.vertices)) {
          Face(entry, sections, p, inFile);
        }
        break;
      case PolygonKind::kLine:
        obj_ += "l " + N(sections.vertexBase + p.vertices[0]) + " " +
                N(sections.vertexBase + p.vertices[1]) + "\n";
        break;
      default:
        break;
    }
  }

  // The triangle `inFile` of a polygon packet. Its texture coordinates are written as they are
  // first used, in the file's order of its corners.
  void Face(const ObjectTableEntry& entry, const Sections& sections, const DecodedPacket& p,
            const std::array<int, 3>& inFile) {
    // Indexed by the packet's corner number, so four slots serve both triangles of a
    // quadrilateral; for (1, 3, 2) slot 0 stays empty.
    std::array<std::string, 4> text;
    // CornerText may append vt lines to the output, so all three corners are made before the face
    // line is put together.
    for (int j : inFile) text[size_t(j)] = CornerText(sections, p, j);
    std::array<int, 3> order = Wound(entry, p, inFile);
    obj_ += "f " + text[size_t(order[0])] + " " + text[size_t(order[1])] + " " +
            text[size_t(order[2])] + "\n";
  }

  // Starts a run of faces in `material` unless the last one was in it.
  void UseMaterial(const Material& material) {
    // A map serving as an ordered set: the value is always true, and adding a known material
    // changes nothing.
    materials_[material] = true;
    if (material.Name() == current_) return;
    current_ = material.Name();
    obj_ += "usemtl " + current_ + "\n";
  }

  // "v/vt/vn" of corner `j`, each part there when the packet has it.
  std::string CornerText(const Sections& sections, const DecodedPacket& p, int j) {
    // With a base of 9, index 2 becomes 11. The text is then "11", "11/5" with a texture
    // coordinate, "11//4" with a normal, or "11/5/4" with both; the empty place between the
    // slashes is OBJ's way of leaving out the coordinate.
    std::string text = N(sections.vertexBase + p.vertices[j]);
    bool uv = p.uvCount > j;
    bool normal = p.normalCount > 0;
    if (uv || normal) text += "/";
    if (uv) text += N(TextureCoordinate(p.uv[j]));
    // A packet with a single normal is flat, and that normal serves every corner.
    if (normal) text += "/" + N(sections.normalBase + p.normals[p.normalCount == 1 ? 0 : j]);
    return text;
  }

  // A face's corners counter-clockwise seen from where it faces: where its normals point when
  // it has them, else the front that the file's order gives.
  std::array<int, 3> Wound(const ObjectTableEntry& entry, const DecodedPacket& p,
                           const std::array<int, 3>& inFile) const {
    // The reversed file order is the starting point and, without normals, the answer.
    std::array<int, 3> wound = OtherWinding(inFile);
    if (p.normalCount == 0) return wound;
    std::array<Vec3<double>, 3> at, normals;
    // Positions and normals are both taken in the reversed order, so that the face normal computed
    // below belongs to `wound`. If it points away from the packet's normals, the file's own order
    // is the one that faces their way.
    for (int i = 0; i < 3; ++i) {
      at[i] = Turned(entry.vertexOffset, p.vertices[wound[i]]);
      normals[i] = Turned(entry.normalOffset, p.normals[p.normalCount == 1 ? 0 : wound[i]]);
    }
    return TurnsAwayFrom(FaceNormal(at[0], at[1], at[2]), normals) ? inFile : wound;
  }

  // OBJ coordinates of entry `index` of a vector section.
  Vec3<double> Turned(uint32_t offset, uint32_t index) const {
    // Packet has checked the index against the readable entries before a face gets here, so the
    // zero vector is only a fallback.
    return Cast<double>(HalfTurnAboutX(file_.VectorAt(offset, index).value_or(Vector3{})));
  }

  // Held by reference: the file has to outlive the exporter.
  const TmdFile& file_;
  std::string obj_;
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> vertexSections_, normalSections_;
  uint64_t vertexCount_ = 0, normalCount_ = 0, uvCount_ = 0;
  std::map<std::pair<int, int>, uint64_t> uvs_;
  std::map<Material, bool> materials_;
  std::string current_;  // the material of the faces written last
};

}  // namespace

ObjFiles ExportObj(const TmdFile& file, std::string_view sourceName, std::string_view mtlName) {
  return Exporter(file).Run(sourceName, mtlName);
}

std::string MtlPathFor(std::string_view objPath) {
  std::string path(objPath);
  // The length check keeps the subtraction from wrapping round. "a.OBJ" becomes "a.mtl", while
  // "a.txt" becomes "a.txt.mtl".
  if (path.size() >= 4) {
    if (platform::LowerAscii(path.substr(path.size() - 4)) == ".obj")
      return path.substr(0, path.size() - 4) + ".mtl";
  }
  return path + ".mtl";
}

}  // namespace tamrosk2::tmdtool

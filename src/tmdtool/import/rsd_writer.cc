// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/rsd_writer.h"

#include <charconv>

#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Collects text and hands it on in blocks of about 64 KiB.
class Text {
 public:
  // Keeps a reference to the sink, which must outlive this object. The extra 512 bytes let a short
  // piece carry the buffer past kBlock without a new allocation.
  explicit Text(const TextSink& sink) : sink_(sink) { buffer_.reserve(kBlock + 512); }
  // The writers below make no Flush call of their own: the last partial block goes out here, when
  // their local Text leaves its scope.
  ~Text() { Flush(); }

  Text& operator<<(std::string_view text) {
    buffer_ += text;
    // Tested after the append, so no piece is split and a block may run over: 65530 bytes plus a
    // piece of 20 go out as 65550.
    if (buffer_.size() >= kBlock) Flush();
    return *this;
  }
  // An int or a byte would match this overload and the char one equally well, hence the casts to
  // long long at the calls. The longest value takes 20 characters with its sign, so to_chars
  // cannot run out of room and its error is not tested.
  Text& operator<<(long long value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return *this << std::string_view(digits, size_t(result.ptr - digits));
  }
  Text& operator<<(char c) { return *this << std::string_view(&c, 1); }

  void Flush() {
    // The sink never receives an empty piece, not even when the text ended exactly on a flush.
    if (buffer_.empty()) return;
    sink_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  const TextSink& sink_;
  std::string buffer_;
};

// Text for a comment line: no line ends, nothing that a reader would take for one.
std::string CommentText(std::string_view text) {
  std::string out(text.substr(0, 200));
  // A line end in the name would end the comment and make the rest a line of its own; it becomes
  // '_'. The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being
  // replaced.
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return out;
}

int CornerCount(const Primitive& p) {
  return p.shape == Shape::kQuadrilateral ? 4 : p.shape == Shape::kTriangle ? 3 : 2;
}

void Colour(Text& text, const Rgb& c) {
  text << ' ' << (long long)c.r << ' ' << (long long)c.g << ' ' << (long long)c.b;
}

// Polygon 7, a lit double-sided triangle with texture 2 and one normal, becomes "7 2 F T 2", three
// u v pairs and "0 0". An unlit single-sided untextured quadrilateral of differing colours becomes
// "7 1 G G" and twelve colour values.
void MaterialLine(Text& text, long long index, const Primitive& p, const Surface& surface) {
  int n = CornerCount(p);
  bool varied = false;
  for (int k = 1; k < n; ++k) varied |= !(p.corners[k].colour == p.corners[0].colour);
  text << index;
  if (p.shape == Shape::kLine) {
    // One colour, or one at each end.
    text << (varied ? " 0 F G" : " 0 F C");
    for (int k = 0; k < (varied ? 2 : 1); ++k) Colour(text, p.corners[k].colour);
    text << '\n';
    return;
  }
  bool textured = surface.texture >= 0;
  text << ' ' << (long long)((surface.lit ? 0 : 1) | (surface.doubleSided ? 2 : 0));
  bool gouraud;
  if (surface.lit) {
    bool oneNormal = true;
    for (int k = 1; k < n; ++k) oneNormal &= p.corners[k].normal == p.corners[0].normal;
    gouraud = !oneNormal;
  } else {
    gouraud = varied;  // unlit polygons: one colour, or one per corner
  }
  text << (gouraud ? " G" : " F");
  int colours = 0;
  if (textured) {
    text << " T " << (long long)surface.texture;
    for (int k = 0; k < 4; ++k) {
      const Corner& c = p.corners[k < n ? k : 0];
      text << ' ' << (long long)(k < n ? c.u : 0) << ' ' << (long long)(k < n ? c.v : 0);
    }
    // Lit textured polygons carry no colour.
    if (!surface.lit) colours = gouraud ? n : 1;
  } else {
    // The material letter follows the colours alone, the shading letter of a lit polygon its
    // normals: a flat lit polygon with mixed colours gets "F G".
    text << (varied ? " G" : " C");
    colours = varied ? n : 1;
  }
  for (int k = 0; k < colours; ++k) Colour(text, p.corners[k].colour);
  text << '\n';
}

}  // namespace

void WriteRsd(const RsdNames& names, std::string_view source, const TextSink& sink) {
  Text text(sink);
  text << "@RSD940102\n# written by tmdtool import from " << CommentText(source) << "\n"
       << "PLY=" << names.ply << "\nMAT=" << names.mat << "\nGRP=" << names.grp << "\n"
       << "NTEX=" << (long long)names.tims.size() << "\n";
  for (size_t i = 0; i < names.tims.size(); ++i) {
    text << "TEX[" << (long long)i << "]=" << names.tims[i] << "\n";
  }
}

void WritePly(const TargetModel& set, const TextSink& sink) {
  Text text(sink);
  text << "@PLY940102\n# vertices normals polygons\n"
       << (long long)set.positions.size() << ' ' << (long long)set.normals.size() << ' '
       << (long long)set.primitives.size() << "\n# vertices\n";
  for (const Int3& v : set.positions) {
    text << (long long)v.x << ' ' << (long long)v.y << ' ' << (long long)v.z << '\n';
  }
  text << "# normals\n";
  for (const Int3& n : set.normals) {
    text << FixedPointText(n.x) << ' ' << FixedPointText(n.y) << ' ' << FixedPointText(n.z) << '\n';
  }
  text << "# polygons: kind (0 triangle, 1 quadrilateral, 2 line), vertices, normals\n";
  for (const Primitive& p : set.primitives) {
    text << (long long)p.shape;
    for (int k = 0; k < 4; ++k) text << ' ' << (long long)p.corners[k].position;
    for (int k = 0; k < 4; ++k) text << ' ' << (long long)p.corners[k].normal;
    text << '\n';
  }
}

void WriteMat(const TargetModel& set, const TextSink& sink) {
  Text text(sink);
  text << "@MAT940102\n# polygon, flags (1 unlit, 2 double-sided), shading, material, values\n"
       << (long long)set.primitives.size() << '\n';
  for (size_t i = 0; i < set.primitives.size(); ++i) {
    const Primitive& p = set.primitives[i];
    MaterialLine(text, (long long)i, p, set.surfaces[p.surface]);
  }
}

void WriteGrp(const TargetModel& set, const TextSink& sink) {
  Text text(sink);
  text << "@GRP940102\n# groups: name, description lines, polygons; then their range\n"
       << (long long)set.groups.size() << '\n';
  // One pass over the primitives serves all groups, so they must be ordered by group index. With
  // primitives of groups 0, 0, 0, 2 and three groups, group 0 gets "1 3" and the range "0-2",
  // group 1 "0 0", group 2 "1 1" and the range "3".
  size_t i = 0;
  for (uint32_t g = 0; g < set.groups.size(); ++g) {
    size_t first = i;
    while (i < set.primitives.size() && set.primitives[i].group == g) ++i;
    text << set.groups[g].name;
    if (i == first) {
      text << " 0 0\n";
    } else {
      text << " 1 " << (long long)(i - first) << '\n' << (long long)first;
      if (i - first > 1) text << '-' << (long long)(i - 1);
      text << '\n';
    }
  }
}

}  // namespace tamrosk2::tmdtool::import

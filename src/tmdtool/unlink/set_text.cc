// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/set_text.h"

#include <cstdint>
#include <initializer_list>

#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// Turns the in-memory sets into the text of their RSD, PLY, MAT and GRP files, and SetFiles
// gathers these with the TIM images in the order they are to be written. AppendNumbers writes one
// line of integers, separated by spaces and ended by a newline. Counts are written ahead of the
// entries they announce, so both must come from the same list.
void AppendNumbers(std::string& out, std::initializer_list<int64_t> numbers) {
  bool first = true;
  for (int64_t n : numbers) {
    if (!first) out += ' ';
    out += std::to_string(n);
    first = false;
  }
  out += '\n';
}

}  // namespace

std::string RsdText(const RsdSet& set, const std::vector<SetTim>& tims) {
  std::string out = "# RSD set written by tmdtool unlink\n";
  out += "PLY=" + set.stem + ".ply\n";
  out += "MAT=" + set.stem + ".mat\n";
  out += "GRP=" + set.stem + ".grp\n";
  out += "NTEX=" + std::to_string(set.textures.size()) + "\n";
  for (size_t i = 0; i < set.textures.size(); ++i) {
    // The number in brackets is the position within this set, the same number SetTexture puts
    // first in a MAT line. The stored value is an index into `tims`, so reordering `textures`
    // alone would give packets other images.
    out += "TEX[" + std::to_string(i) + "]=" + tims[set.textures[i]].name + "\n";
  }
  return out;
}

std::string PlyText(const RsdSet& set) {
  std::string out = "# vertices, normals, polygons\n";
  AppendNumbers(
      out, {static_cast<int64_t>(set.vertices.size()), static_cast<int64_t>(set.normals.size()),
            static_cast<int64_t>(set.polygons.size())});
  out += "# vertices\n";
  for (const Vector3& v : set.vertices) AppendNumbers(out, {v.x, v.y, v.z});
  out += "# normals\n";
  for (const Vector3& n : set.normals) {
    // Normals are written through FixedPointText, unlike vertices, which go out as plain integers.
    out += FixedPointText(n.x) + ' ' + FixedPointText(n.y) + ' ' + FixedPointText(n.z) + '\n';
  }
  out += "# polygons: kind, 4 vertex indices, 4 normal indices\n";
  for (const PolygonRecord& p : set.polygons) {
    // All eight index fields are written whatever the kind, so a sprite's width and height appear
    // in the second and third vertex fields.
    AppendNumbers(out,
                  {p.flag, p.vertexIndex[0], p.vertexIndex[1], p.vertexIndex[2], p.vertexIndex[3],
                   p.normalIndex[0], p.normalIndex[1], p.normalIndex[2], p.normalIndex[3]});
  }
  return out;
}

std::string MatText(const RsdSet& set) {
  std::string out = "# materials\n" + std::to_string(set.materials.size()) + "\n";
  for (const MatLine& line : set.materials) {
    out += std::to_string(line.polygon) + ' ' + std::to_string(line.flags) + ' ' + line.shading +
           ' ' + line.material;
    for (int32_t value : line.values) out += ' ' + std::to_string(value);
    out += '\n';
  }
  return out;
}

std::string GrpText(const RsdSet& set) {
  std::string out = "# groups\n" + std::to_string(set.groups.size()) + "\n";
  uint64_t first = 0;
  for (size_t g = 0; g < set.groups.size(); ++g) {
    uint32_t count = set.groups[g];
    // A header line: a label, then the number of description lines and of packets.
    out += "group" + std::to_string(g) + (count == 0 ? " 0 0\n" : " 1 " + std::to_string(count));
    // An empty group must skip this, because `first + count - 1` would name the packet before it,
    // or wrap round when `first` is 0.
    if (count != 0)
      out += "\n" + std::to_string(first) + "-" + std::to_string(first + count - 1) + "\n";
    first += count;
  }
  return out;
}

std::vector<SetFile> SetFiles(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims) {
  std::vector<SetFile> files;
  for (const SetTim& tim : tims) files.push_back({tim.name, {tim.bytes.begin(), tim.bytes.end()}});
  for (const RsdSet& set : sets) {
    files.push_back({set.stem + ".ply", PlyText(set)});
    files.push_back({set.stem + ".mat", MatText(set)});
    files.push_back({set.stem + ".grp", GrpText(set)});
  }
  // This is a loop of its own so that the RSD files follow the other files of all sets; merged
  // into the loop above, an RSD file could precede a later set's parts.
  for (const RsdSet& set : sets) files.push_back({set.stem + ".rsd", RsdText(set, tims)});
  return files;
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/rsd_lines.h"

#include <string>

namespace tamrosk2::tmdtool::import {
namespace {

int CornerCount(const Primitive& p) {
  return p.shape == Shape::kQuadrilateral ? 4 : p.shape == Shape::kTriangle ? 3 : 2;
}

// The MAT line's values end in `count` colours, those of the first corners.
void AddColours(MatLine& line, const Primitive& p, int count) {
  for (int k = 0; k < count; ++k) {
    const Rgb& c = p.corners[k].colour;
    line.values.insert(line.values.end(), {c.r, c.g, c.b});
  }
}

}  // namespace

PolygonRecord PolygonLine(const Primitive& primitive) {
  PolygonRecord polygon;
  polygon.flag = static_cast<int32_t>(primitive.shape);
  for (int k = 0; k < 4; ++k) {
    polygon.vertexIndex[k] = static_cast<int32_t>(primitive.corners[k].position);
    polygon.normalIndex[k] = static_cast<int32_t>(primitive.corners[k].normal);
  }
  return polygon;
}

// The values are reserved to their number: a model of a million polygons holds a million
// lines, and growing vectors would take up to twice the room and more time.
MatLine MaterialLine(const Primitive& p, const Surface& surface, int32_t polygon) {
  MatLine line;
  line.polygon = polygon;
  int n = CornerCount(p);
  bool varied = false;
  for (int k = 1; k < n; ++k) varied |= !(p.corners[k].colour == p.corners[0].colour);
  if (p.shape == Shape::kLine) {
    // One colour, or one at each end.
    line.material = varied ? 'G' : 'C';
    line.values.reserve(varied ? 6 : 3);
    AddColours(line, p, varied ? 2 : 1);
    return line;
  }
  line.flags = (surface.lit ? 0 : 1) | (surface.doubleSided ? 2 : 0);
  bool gouraud = varied;  // unlit polygons: one colour, or one per corner
  if (surface.lit) {
    bool oneNormal = true;
    for (int k = 1; k < n; ++k) oneNormal &= p.corners[k].normal == p.corners[0].normal;
    gouraud = !oneNormal;
  }
  line.shading = gouraud ? 'G' : 'F';
  if (surface.texture < 0) {
    line.material = varied ? 'G' : 'C';
    line.values.reserve(varied ? 3 * n : 3);
    AddColours(line, p, varied ? n : 1);
    return line;
  }
  // Lit textured polygons carry no colour.
  int colours = surface.lit ? 0 : gouraud ? n : 1;
  line.material = 'T';
  line.values.reserve(1 + 2 * 4 + 3 * colours);
  line.values.push_back(surface.texture);
  for (int k = 0; k < 4; ++k) {
    line.values.push_back(k < n ? p.corners[k].u : 0);
    line.values.push_back(k < n ? p.corners[k].v : 0);
  }
  AddColours(line, p, colours);
  return line;
}

RsdTextStyle ImportTextStyle(std::string_view source) {
  RsdTextStyle style;
  style.identificationLines = true;
  style.rsdComment = "written by tmdtool import from " + std::string(source.substr(0, 200));
  style.plyCountsComment = "vertices normals polygons";
  style.plyPolygonsComment =
      "polygons: kind (0 triangle, 1 quadrilateral, 2 line), vertices, normals";
  style.matComment = "polygon, flags (1 unlit, 2 double-sided), shading, material, values";
  style.grpComment = "groups: name, description lines, polygons; then their range";
  return style;
}

}  // namespace tamrosk2::tmdtool::import

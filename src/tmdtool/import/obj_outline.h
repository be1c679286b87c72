// SPDX-License-Identifier: GPL-3.0-or-later
// The outline of an OBJ file: the statements that give its numbers their places. tinyobjloader
// reads the numbers (vertices with their colours, normals, texture coordinates, the corners of
// the faces) and the MTL files, but it keeps neither the material of a line nor the name of a
// material the MTL file lacks, and it reads "nan" as 0; the outline reads where each object
// or group begins, which material each run of primitives is in, how many corners each face
// has, and the lines and points, and refuses a coordinate that is not a number.
//
// A statement is its keyword followed by a blank ("v", "vn", "vt", "f", "l", "p", "o", "g",
// "usemtl"); the rest of the file ("mtllib", "s" and what is not known) gives no structure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrosk2::tmdtool::import {

// A run of primitives of one object or group in one material: one mesh of the model.
struct ObjRun {
  uint32_t section = 0;         // into ObjOutline::sections
  std::string mesh;             // its section's name for the first run, else its material's
  std::string material;         // as `usemtl` names it; empty for the runs before the first
  uint64_t firstFace = 0;       // into ObjOutline::faceCorners
  uint64_t faces = 0;           // the faces from firstFace on
  std::vector<uint32_t> lines;  // two vertex indices a segment, from 0
  uint64_t points = 0;
  bool Empty() const { return faces == 0 && lines.empty() && points == 0; }
};

struct ObjOutline {
  std::vector<std::string> sections;  // the objects and groups, in order ("" for "g" alone)
  std::vector<ObjRun> runs;           // in order; the runs of a section follow each other
  std::vector<uint32_t> faceCorners;  // the corners of every face, in order
  std::vector<bool> coloured;         // for each vertex: whether it gives its colour
};

// Calls `take` with each statement of OBJ or MTL text and the number of its line, as
// tinyobjloader reads them: lines end at "\n", "\r\n" or "\r", a statement at a NUL byte;
// the blanks before it are left out, and so are empty lines and comments. Throws what `take`
// throws.
void ForEachStatement(std::string_view text,
                      const std::function<void(std::string_view, uint64_t)>& take);

// True for a blank between words: a space or a tab. Never fails.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The outline of the OBJ text `text` of the file `path`. An object begins at each "o" with a
// name (its first word) and each "g" whose name (the rest of its line) differs from the group
// before; primitives before either are in the object "defaultobject". A run begins with each
// section and at each "usemtl" that changes the material of a run with primitives. Throws
// Failure (status 1) naming the line: for a coordinate that is not a number ("nan"), a vertex
// or normal of fewer than three coordinates or a texture coordinate of none, a face of fewer
// than three corners, and a vertex index of a line or a point that is 0, not a number or
// names no vertex of the file.
ObjOutline OutlineObj(std::string_view text, const std::string& path);

}  // namespace tamrosk2::tmdtool::import

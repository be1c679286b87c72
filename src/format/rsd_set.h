// SPDX-License-Identifier: GPL-3.0-or-later
// An RSD set in memory, as its text files hold it: the names the RSD description gives, the
// PLY file's vertices, normals and polygon lines, the MAT file's lines and the GRP file's
// groups. tmdtool's importer and unlinker fill one each, and rsd_text.h writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/records.h"

namespace tamrosk2 {

// One MAT line: polygon number, flags, shading and material letters, then the values.
struct MatLine {
  int32_t polygon = 0;
  int32_t flags = 0;
  char shading = 'F';
  char material = 'C';
  std::vector<int32_t> values;
};

// How the files are spelt where the linker reads two spellings alike. Comments are written
// without their "# "; an empty one is left out.
struct RsdTextStyle {
  // Each file opens with an identification line ("@RSD940102", "@PLY940102", ...), which the
  // readers pass over.
  bool identificationLines = false;
  // A group of one polygon is listed as the range "5-5", which reads as "5".
  bool rangeForOnePolygon = false;
  std::string rsdComment;          // the RSD file's one comment line
  std::string plyCountsComment;    // above the PLY file's three counts
  std::string plyPolygonsComment;  // above its polygon lines
  std::string matComment;          // above the MAT file's count
  std::string grpComment;          // above the GRP file's count
};

// One RSD description and its PLY, MAT and GRP files.
struct RsdSet {
  // The name the RSD file's lines give its files: stem.ply, stem.mat and stem.grp.
  std::string stem;
  RsdTextStyle style;
  std::vector<VectorEntry> vertices;
  std::vector<VectorEntry> normals;  // 4096 stands for 1
  std::vector<PolygonRecord> polygons;
  std::vector<MatLine> materials;  // one packet each, in packet order
  // The GRP file: the polygon count of each group, the groups listing the polygons in order,
  // and their labels (no blanks, tabs or '#'); a group beyond `groupNames` is labelled groupN,
  // N counting the groups from 0.
  std::vector<uint32_t> groups;
  std::vector<std::string> groupNames;
  // The TEX lines in order: indices into the list of TIM file names the RSD text is written
  // with.
  std::vector<size_t> textures;
};

}  // namespace tamrosk2

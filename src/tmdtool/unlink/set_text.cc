// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/set_text.h"

#include "format/rsd_text.h"

namespace tamrosk2::tmdtool {

// Turns RSD sets and their TIM files into named byte strings in memory, in the order they are to
// be written. The style filled in here reaches RsdFileText inside each set.
RsdTextStyle UnlinkTextStyle() {
  RsdTextStyle style;
  style.rangeForOnePolygon = true;
  style.rsdComment = "RSD set written by tmdtool unlink";
  style.plyCountsComment = "vertices, normals, polygons";
  style.plyPolygonsComment = "polygons: kind, 4 vertex indices, 4 normal indices";
  style.matComment = "materials";
  style.grpComment = "groups";
  return style;
}

std::vector<SetFile> SetFiles(const std::vector<RsdSet>& sets, const std::vector<SetTim>& tims) {
  std::vector<SetFile> files;
  std::vector<std::string> timNames;
  for (const SetTim& tim : tims) {
    files.push_back({tim.name, {tim.bytes.begin(), tim.bytes.end()}});
    // Stays parallel to `tims`, because the `textures` of a set are indices into that list.
    timNames.push_back(tim.name);
  }
  for (const RsdSet& set : sets) {
    for (RsdFile kind : {RsdFile::kPly, RsdFile::kMat, RsdFile::kGrp}) {
      files.push_back({RsdFileName(set, kind), RsdFileText(kind, set, timNames)});
    }
  }
  // A second pass, so that with two sets the PLY, MAT and GRP files of both precede the first RSD
  // file.
  for (const RsdSet& set : sets) {
    files.push_back({RsdFileName(set, RsdFile::kRsd), RsdFileText(RsdFile::kRsd, set, timNames)});
  }
  return files;
}

}  // namespace tamrosk2::tmdtool

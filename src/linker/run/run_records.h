// SPDX-License-Identifier: GPL-3.0-or-later
// The linker's own records: the options of a run, the counts of one RSD file and the names of
// the scratch files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/records.h"

namespace tamrosk2 {

// Paths and text lines live in 512-byte buffers in the file formats' tradition: at most 511
// characters and a terminator.
inline constexpr size_t kPathCapacity = 512;
inline constexpr size_t kMaxPathLength = kPathCapacity - 1;

// The option state of one run, filled by the option scan and read-only afterwards.
struct RunOptions {
  std::string outputPath = "a.tmd";
  int32_t groupMode = 0;          // 1: one TMD object per GRP group
  int32_t primitiveSideFile = 0;  // -p given
  std::string primitiveSidePath;
  int32_t vertexSideFile = 0;  // -v or -n given
  int32_t normalSideFile = 0;  // -n given
  std::string vertexSidePath;  // shared by -v and -n: the last one given names it
  int32_t dependencyFile = 0;  // --depfile given
  std::string dependencyPath;  // the make rule of the files read, written after a complete run
  int32_t quiet = 0;           // --quiet given: a fault's message is all the run prints
};

// The counts of one RSD file: three from the PLY counts line, one from the MAT count line.
struct ModelCounts {
  int32_t vertexCount = 0;
  int32_t normalCount = 0;
  int32_t polygonCount = 0;
  int32_t materialCount = 0;
};

enum class VectorKind { kVertex, kNormal };

// The run-wide scratch files, created in the starting directory in this order.
inline constexpr std::array<const char*, 4> kScratchNames = {"~prim.tmp", "~vert.tmp", "~noml.tmp",
                                                             "~grp.tmp"};
enum ScratchIndex { kPrimScratch = 0, kVertScratch = 1, kNomlScratch = 2, kGrpScratch = 3 };

// The polygon scratch file of one RSD file, in that file's directory.
inline constexpr const char* kPolygonScratchName = "~ply.tmp";

}  // namespace tamrosk2

// SPDX-License-Identifier: GPL-3.0-or-later
// What `tmdtool import` is asked to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tmdtool/tim/placement.h"

namespace tamrosk2::tmdtool::import {

// What a model file may make a reader build, whatever the file says: the triangles of every
// mesh, each instance of a mesh counted, are counted before any is made.
struct ReadLimits {
  uint64_t maxTriangles = 10'000'000;  // --max-triangles
};

// The process the model is read in (isolated_read.h): its limits, which a model of 10 million
// triangles stays well inside.
struct ReaderProcess {
  uint64_t memoryMiB = 8192;  // --reader-memory: memory beyond what tmdtool already has
  uint64_t seconds = 120;     // --reader-time: processor time
  // False: read in this process, as the fuzz targets do, whose coverage a child would not
  // report back.
  bool ownProcess = true;
};

struct ImportOptions {
  std::string model;                 // the file to read
  std::string output;                // OUT.rsd
  std::optional<double> scale;       // --scale; by default the largest coordinate becomes 1024
  bool triangles = false;            // --triangles: no quadrilaterals
  bool unlit = false;                // --unlit: every polygon drawn in its colours
  bool clampUv = false;              // --clamp-uv: faces across texture repeats are clamped
  bool split = false;                // --split: one RSD set per top-level node
  FrameRect vram{320, 0, 704, 512};  // --vram X,Y,W,H: where the textures go
  ReadLimits limits;
  ReaderProcess reader;
};

// The default scale makes the largest coordinate this long.
inline constexpr double kFitSize = 1024;

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// What `tmdtool import` is asked to do, and the one way its passes fail.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "tmdtool/tim/placement.h"

namespace tamrosk2::tmdtool::import {

struct ImportOptions {
  std::string model;                 // the file to read
  std::string output;                // OUT.rsd
  std::optional<double> scale;       // --scale; by default the largest coordinate becomes 1024
  bool triangles = false;            // --triangles: no quadrilaterals
  bool unlit = false;                // --unlit: every polygon drawn in its colours
  bool clampUv = false;              // --clamp-uv: faces across texture repeats are clamped
  bool split = false;                // --split: one RSD set per top-level node
  FrameRect vram{320, 0, 704, 512};  // --vram X,Y,W,H: where the textures go
};

// The default scale makes the largest coordinate this long.
inline constexpr double kFitSize = 1024;

// A fault in the model or its files: `message` is one sentence for the user, `status` the
// exit status (1 for a model that cannot be imported, 2 for a file that cannot be read or
// written).
class ImportError : public std::runtime_error {
 public:
  ImportError(const std::string& message, int status = 1)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of an import, in the order they run: each takes the model as the one before left
// it. They throw Failure (util/failure.h, status 1) for a model that cannot be imported.
#pragma once

#include <string>
#include <vector>

#include "format/rsd_set.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// The factor from the model's units to the target's: --scale, or the one that makes the
// largest coordinate kFitSize long (1 for a model whose coordinates are all 0). Throws when a
// coordinate at the --scale given would leave the signed 16-bit range, naming the largest scale
// that fits.
double ChooseScale(const SourceModel& model, const ImportOptions& options);

// The model in the target's space: half a turn about X (the source's up, +Y, becomes -Y), so
// the handedness stays, and every triangle's last two corners swapped, so that the corners
// that ran counter-clockwise seen from the front run clockwise on the target's Y-down screen.
// Coordinates are scaled and rounded, normals made unit length and multiplied by 4096,
// positions and normals deduplicated, texture coordinates turned into texel coordinates of
// `textures` (one per SourceModel texture). Adds to
// `notes` what it leaves out. Throws for a triangle without area, and for one whose texture
// coordinates straddle a repeat of its texture unless options.clampUv.
TargetModel BuildTarget(const SourceModel& source, double scale,
                        std::vector<TargetTexture> textures, const ImportOptions& options,
                        std::vector<std::string>& notes);

// Merges pairs of triangles of one group and one surface into quadrilaterals where they share
// an edge with equal corners there, lie in one plane and make a convex shape: the shared edge
// becomes corners 1 and 2. Keeps the order of the rest. Never fails.
void MergeQuadrilaterals(TargetModel& model);

// The RSD sets to write: one, or with `byTopLevel` one per top-level node that has
// primitives; a set whose vertices or normals would not fit 16-bit indices is cut into
// several. Each set has its own vertex and normal lists, its groups, and a polygon line and a
// MAT line for each primitive; the names, comments and TEX lines are left to the caller.
// Never fails.
std::vector<RsdSet> SplitSets(const TargetModel& model, bool byTopLevel);

}  // namespace tamrosk2::tmdtool::import

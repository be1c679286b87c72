// SPDX-License-Identifier: GPL-3.0-or-later
// What every reader of model files shares: the names it gives what the file leaves unnamed,
// the limit on what a file may make it build, and the checks on what it read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// The extension of the file at `path`, in lower case and without its dot ("obj"); empty for a
// name without one. Never fails.
std::string Extension(std::string_view path);

// The name of a node (a group, an object) of the model: `name`, or "node_N" after its `index`
// for one without, as a GRP file needs one. Never fails.
std::string NodeName(std::string_view name, size_t index);

// The note on the points of mesh `mesh` that the import leaves out. Never fails.
std::string PointsNote(uint64_t points, std::string_view mesh);

// a + b, or UINT64_MAX where that does not fit. Never fails.
uint64_t SaturatingAdd(uint64_t a, uint64_t b);

// Throws Failure (status 1) when the scene of the model at `path` would make more than
// limits.maxTriangles triangles: "ship.fbx: the scene would make 16777216 triangles, more than
// the limit of 10000000 (--max-triangles)".
void RefuseTooManyTriangles(const std::string& path, uint64_t triangles, const ReadLimits& limits);

// A colour of the model at `path` given by its red, green and blue, each clamped to 0..1.
// Throws Failure (status 1) for one that is not a finite number.
Colour ClampedColour(float r, float g, float b, const std::string& path);

// Throws Failure (status 1) naming the first mesh of `model` (read from `path`) with a corner
// of a triangle or a line whose position is not a finite number: such a corner can be neither
// scaled nor placed.
void RefuseNonFiniteCorners(const SourceModel& model, const std::string& path);

}  // namespace tamrosk2::tmdtool::import

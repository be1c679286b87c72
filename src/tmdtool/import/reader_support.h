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

// `name`, or `unnamed` for a part of the model that the file leaves without a name, as a GRP
// file needs one for each group. Never fails.
std::string NameOr(std::string_view name, std::string unnamed);

// The name of a node (a group, an object) of an OBJ file or of one Assimp reads: `name`, or
// "node_N" after its `index` for one without. Never fails.
std::string NodeName(std::string_view name, size_t index);

// The note on the points of mesh `mesh` that the import leaves out. Never fails.
std::string PointsNote(uint64_t points, std::string_view mesh);

// Throws Failure (status 1) for the model at `path` that its reader cannot read, `why` saying
// what is wrong: "ship.glb: not a model file that can be read (GLB version 1, not 2)"; without
// `why`, the sentence alone.
[[noreturn]] void NotReadable(const std::string& path, std::string_view why);
[[noreturn]] void NotReadable(const std::string& path);

// Throws Failure (status 1) for mesh `mesh` of the model at `path`, whose faces name a vertex
// beyond its own: "ship.fbx: mesh \"hull\" names a vertex it does not have".
[[noreturn]] void RefuseVertexNotHeld(const std::string& path, std::string_view mesh);

// a + b, or UINT64_MAX where that does not fit. Never fails.
uint64_t SaturatingAdd(uint64_t a, uint64_t b);

// Throws Failure (status 1) when the scene of the model at `path` would make `count` of
// `what`, more than `perTriangle` for each of limits.maxTriangles triangles: "ship.fbx: the
// scene would make 16777216 triangles, more than the limit of 10000000 (--max-triangles)", or
// with a `perTriangle` of 3 "... vertices, more than 3 for each triangle of the limit of ...".
// `perTriangle` is at least 1.
void RefuseAboveLimit(const std::string& path, uint64_t count, std::string_view what,
                      const ReadLimits& limits, uint64_t perTriangle = 1);

// A colour of the model at `path` given by its red, green and blue, each clamped to 0..1.
// Throws Failure (status 1) for one that is not a finite number.
Colour ClampedColour(float r, float g, float b, const std::string& path);

// The sRGB colour of `linear` (each of its parts in 0..1), as glTF's colour factors and vertex
// colours are linear and the target's are sRGB. Never fails.
Colour SrgbOfLinear(const Colour& linear);

// Throws Failure (status 1) when a corner of a triangle or a line of `mesh` (of the model at
// `path`) has a position that is not a finite number: such a corner can be neither scaled
// nor placed.
void RefuseNonFiniteCorners(const SourceMesh& mesh, const std::string& path);

// Throws Failure (status 1) naming the first mesh of `model` (read from `path`) that
// RefuseNonFiniteCorners refuses.
void RefuseNonFiniteCorners(const SourceModel& model, const std::string& path);

}  // namespace tamrosk2::tmdtool::import

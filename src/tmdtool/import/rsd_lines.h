// SPDX-License-Identifier: GPL-3.0-or-later
// A primitive of the target model as the lines of an RSD set (format/rsd_set.h): its PLY
// polygon line and its MAT line, and the comments the importer's files carry.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/rsd_set.h"
#include "tmdtool/import/model.h"

namespace tamrosk2::tmdtool::import {

// The polygon line: kind (0 triangle, 1 quadrilateral, 2 line), then the corners' vertex and
// normal indices. Never fails.
PolygonRecord PolygonLine(const Primitive& primitive);

// MAT line `polygon`, for `primitive` drawn as `surface` says: flags 1 unlit and 2
// double-sided; Gouraud where a lit polygon's normals or an unlit one's colours differ at its
// corners; a texture with four coordinate pairs (a triangle's fourth 0 0), colours where the
// primitive carries them (a lit textured polygon none). Never fails.
MatLine MaterialLine(const Primitive& primitive, const Surface& surface, int32_t polygon);

// The importer's spelling, its RSD file's comment naming the model file `source` (cut after
// 200 bytes). Never fails.
RsdTextStyle ImportTextStyle(std::string_view source);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// Faces of more than three corners cut into triangles, for the readers whose files hold such
// faces (OBJ). The triangles keep the corners' order round the face, so they face the way it
// does, and come out as the importer has always cut them, so that a model imported again gives
// the same RSD set.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tmdtool/util/geometry.h"

namespace tamrosk2::tmdtool::import {

// Appends the triangles of the face whose corners lie at `corners` (three at least, in order
// round the face) to `triangles`, three corner numbers from `first` on each, `corners.size() -
// 2` triangles in all. A triangle is itself; a quadrilateral is cut along the diagonal from its
// reflex corner, if it has one, else from its first corner; a larger face is cut into ears, in
// the plane it lies in most, and what remains of one that is no simple polygon (no ear left)
// into a fan. Never fails but for std::bad_alloc.
void SplitFace(std::span<const Vec3<float>> corners, uint32_t first,
               std::vector<uint32_t>& triangles);

}  // namespace tamrosk2::tmdtool::import

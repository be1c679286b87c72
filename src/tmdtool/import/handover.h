// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over form of a SourceModel: the bytes in which the reader child (isolated_read.h)
// passes the model it read, or the Failure it ended with, to the importer through a pipe. The
// child may have read a hostile file with a library that has faults of its own, so the parent
// trusts nothing in these bytes: every count is checked against the bytes left before anything
// is allocated for it, and every index against the list it points into.
//
// Little-endian throughout; a string is a u32 length and its bytes (1 MiB at most), a list a
// u32 count and its entries:
//   header    "TKHO", u16 version (1), u8 kind (0 a model, 1 a failure), u8 0
//   failure   i32 exit status (1 or 2), string sentence; nothing after it
//   model     textures, materials, top-level names, groups, notes; nothing after them
//   texture   string name, string path, string besideModel, u32 count and the image's bytes
//   material  string name, f32 r, g, b, u8 (bit 0 unlit, bit 1 double-sided), i32 texture
//   group     string name, u32 topLevel, list of meshes
//   mesh      string name, u32 material, positions (f32 x, y, z), normals (x, y, z),
//             uvs (u, v), colours (r, g, b), triangle indices (u32, three a triangle),
//             line indices (two a line), u64 points, u8 mirrored (0 or 1)
// Normals and texture coordinates go over as they are, finite or not: a normal that is not a
// finite number stands for none, and a texture coordinate that is not one is refused by the
// passes with their own message. Positions that a triangle or line names, colours and material
// colours must be finite, as every reader makes them.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "tmdtool/import/model.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {

// The hand-over of `model`. Throws Failure (status 1) for a name, path or note longer than a
// string may be, and std::bad_alloc when memory runs out.
std::vector<uint8_t> EncodeModel(const SourceModel& model);

// The hand-over of a read that ended with `failure` (its status, and its sentence cut to the
// 1 MiB a string may hold). Throws std::bad_alloc when memory runs out.
std::vector<uint8_t> EncodeFailure(const Failure& failure);

// The model or the failure a hand-over holds. Throws Failure (status 1) "the model reader's
// hand-over is malformed: ..." for anything that is not
// exactly a hand-over as above: a wrong header or version, bytes missing or left over, a count
// larger than the bytes left could hold, an index outside its list, an attribute list neither
// empty nor as long as the positions, a float that must be finite and is not. Allocates no more
// than a small multiple of the hand-over's size; throws std::bad_alloc when memory runs out.
std::variant<SourceModel, Failure> DecodeHandOver(std::span<const uint8_t> bytes);

// The model a hand-over holds, as DecodeHandOver reads it. Throws the Failure a failure's
// hand-over holds, and what DecodeHandOver throws.
SourceModel DecodeModel(std::span<const uint8_t> bytes);

}  // namespace tamrosk2::tmdtool::import

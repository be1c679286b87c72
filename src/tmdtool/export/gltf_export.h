// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool gltf: the model as glTF 2.0, written with tinygltf (Debian: libtinygltf-dev, over
// nlohmann-json3-dev). One node and one mesh per object, its packets grouped into primitives
// by material:
// - positions turned half a turn about X (x, -y, -z: the model's up, -Y, becomes +Y) and
//   scaled; faces keep their front side, the one from which the file's order runs clockwise
//   on a screen whose Y runs down (a quadrilateral is the triangles (0, 1, 2) and (1, 3, 2));
// - lit packets carry normals, turned likewise and normalised (a zero normal becomes the
//   face's own); unlit ones, lines and sprites use KHR_materials_unlit;
// - a colour per vertex and the colours of unlit packets go to COLOR_0, the one colour of a
//   lit packet to its material; sRGB values become linear (a textured packet's 128 is 1);
// - textured packets take TEXCOORD_0 and a PNG texture cut from the TIM images given (see
//   gltf_textures.h), sampled nearest; opaque ones use alpha mode MASK, so that the texel
//   0x0000 stays transparent;
// - semi-transparent packets use alpha mode BLEND with alpha 0.5, double-sided polygons
//   doubleSided;
// - lines are glTF lines; a sprite is a quadrilateral facing the default view (+Z), its top
//   left corner at its vertex, a texel a model unit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tim/tim_file.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

struct GltfOptions {
  bool binary = true;  // .glb; else .gltf, its buffer embedded
  double scale = 1;    // every position times this
};

struct GltfExport {
  std::vector<uint8_t> bytes;
  std::vector<std::string> notes;  // what the user should know, one sentence each
};

// The model of `file` (which passes the checks), its textures cut from `frameBuffer`, filled
// from `tims`. Throws Failure (util/failure.h, status 2) with a sentence when a texture or the
// file cannot be encoded.
GltfExport ExportGltf(const TmdFile& file, const FrameBuffer& frameBuffer,
                      std::span<const TimFile> tims, const GltfOptions& options);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// An RSD set in memory: what its RSD, PLY, MAT and GRP files say, in the records the linker
// reads them into, and the TIM files its TEX lines name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/records.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

// One MAT line: polygon number, flags, shading and material letters, then the values.
struct MatLine {
  int32_t polygon = 0;
  int32_t flags = 0;
  char shading = 'F';
  char material = 'C';
  std::vector<int32_t> values;
};

// A TIM file of the sets: copied from a --tim image, or made here with the ids it must give.
struct SetTim {
  std::string name;            // in the set's directory, as the TEX lines name it
  std::string source;          // the --tim path it is copied from; empty when made here
  std::vector<uint8_t> bytes;  // the whole file
  uint16_t texturePage = 0, clut = 0;
  uint32_t offsetU = 0, offsetV = 0;  // the image's corner within its page, in texels

  // The ids and the offset as the linker takes them from the file's headers.
  TextureEntry Texture() const {
    return {texturePage, clut, static_cast<uint8_t>(offsetU), static_cast<uint8_t>(offsetV)};
  }
};

// One RSD description and its PLY, MAT and GRP files; stem.rsd names stem.ply and so on.
struct RsdSet {
  std::string stem;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<PolygonRecord> polygons;
  std::vector<MatLine> materials;  // one packet each, in packet order
  // The GRP file: the packet count of each group, which list the packets in order.
  std::vector<uint32_t> groups;
  std::vector<size_t> textures;  // the TEX lines in order: indices into the run's TimFiles
};

// The texture page id and CLUT id a polygon's TEX line gives, and the image offset the linker
// adds to its texture coordinates.
using TextureUse = TextureEntry;

}  // namespace tamrosk2::tmdtool

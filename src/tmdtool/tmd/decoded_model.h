// SPDX-License-Identifier: GPL-3.0-or-later
// A TMD file's objects decoded for the parts that draw or export them: each object's vertices,
// normals and the packets that can be drawn.
#pragma once

#include <vector>

#include "format/packet_decoder.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

struct DecodedObject {
  std::vector<Vector3> vertices;  // those inside the file
  std::vector<Vector3> normals;
  // In file order, those of a known layout whose vertex indices (and, for lit packets, normal
  // indices) lie inside the lists above.
  std::vector<DecodedPacket> packets;
};

// Every object of the file, in table order; none when the table does not fit. Never fails:
// what cannot be drawn is left out (the checks say why).
std::vector<DecodedObject> DecodeObjects(const TmdFile& file);

}  // namespace tamrosk2::tmdtool

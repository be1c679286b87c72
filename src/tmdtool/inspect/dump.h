// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool dump: the whole file decoded, as text or as one JSON document (its schema is
// dump.schema.json beside this file).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tmdtool/tmd/packet_decoder.h"
#include "tmdtool/tmd/tmd_file.h"

namespace tamrosk2::tmdtool {

struct DumpPacket {
  uint32_t index = 0;
  RawPacket raw;
  // Decoded only when a layout has the mode code and the same ilen; else only the words show.
  std::optional<DecodedPacket> decoded;
};

struct DumpObject {
  uint32_t index = 0;
  ObjectEntry entry;
  std::vector<DumpPacket> packets;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  // Objects made from one model share its sections: an object whose section (offset and
  // count) an earlier object has shows none itself and names that object here.
  std::optional<uint32_t> verticesOf, normalsOf;
};

struct DumpModel {
  uint64_t size = 0;
  std::optional<TmdHeader> header;
  AddressBase addresses;
  std::vector<DumpObject> objects;
  // What could not be shown because it lies outside the file, one sentence each.
  std::vector<std::string> problems;
};

// Reads everything that lies inside the file. Never fails: what lies outside it is left out
// and named in `problems`.
DumpModel BuildDump(const TmdFile& file);

// The dump as text, one fact a line. Never fails.
std::string DumpText(const DumpModel& model, std::string_view name);

// The dump as one JSON document, ending with a newline. Never fails.
std::string DumpJson(const DumpModel& model, std::string_view name);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd/file_kind.h"

#include <string_view>

#include "format/little_endian.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// The first bytes of the files most often given in place of a TMD file, and what they are.
struct Signature {
  std::string_view start;
  const char* kind;
};
constexpr Signature kSignatures[] = {
    {std::string_view("\x10\0\0\0", 4), "a TIM image"},
    {"\x89PNG\r\n\x1a\n", "a PNG image"},
    {"\xff\xd8\xff", "a JPEG image"},
    {"glTF", "a binary glTF file"},
    {"{", "JSON, such as a glTF file"},
    {"@RSD", "RSD text"},
    {"@PLY", "a PLY file"},
    {"@MAT", "a MAT file"},
    {"@GRP", "a GRP file"},
};

// True when a loader could find every section the object table names.
bool StructureReadable(const TmdFile& file) {
  if (!file.TableFits()) return false;  // the header is missing, or the table runs past the end
  return !file.addresses().addresses || file.addresses().resolved;
}

}  // namespace

std::string NotTmdFile(const TmdFile& file) {
  std::span<const uint8_t> bytes = file.bytes();
  bool identified = bytes.size() >= 4 && GetU32(bytes.data()) == kTmdIdentifier;
  if (identified || StructureReadable(file)) return {};
  std::string sentence = "not a TMD file";
  std::string_view start(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.start)) {
      sentence += std::string(" but ") + signature.kind;
      break;
    }
  }
  if (bytes.size() < 4) {
    return sentence + " (it is " + Plural(bytes.size(), "byte", "bytes") +
           " long, a TMD file at least 12)";
  }
  return sentence + " (it starts with " + Hex(GetU32(bytes.data()), 8) + ", a TMD file with " +
         Hex(kTmdIdentifier, 8) + ")";
}

}  // namespace tamrosk2::tmdtool

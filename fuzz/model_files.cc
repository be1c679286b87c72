// SPDX-License-Identifier: GPL-3.0-or-later
#include "model_files.h"

#include <sys/stat.h>

#include "format/little_endian.h"
#include "fuzz_support.h"

namespace tamrosk2::fuzz {
namespace {

// Serialises a small TIM image field by field as little-endian strings and writes it to disk
// beside the model's constant texts, with a truncated copy and a subdirectory.
std::string U16(uint32_t value) {
  uint8_t bytes[2];
  PutU16(bytes, value);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string U32(uint32_t value) {
  uint8_t bytes[4];
  PutU32(bytes, value);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

std::string ModelTim() {
  std::string tim = U32(0x10) + U32(8);
  // Each block length counts its own 12-byte header and 32 bytes of data: 16 x 1 CLUT entries,
  // then 4 x 4 image words, of 2 bytes each.
  tim += U32(12 + 32) + U16(0) + U16(480) + U16(16) + U16(1) + std::string(32, '\0');
  tim += U32(12 + 32) + U16(640) + U16(256) + U16(4) + U16(4) + std::string(32, '\x11');
  return tim;
}

void WriteModel(const std::string& directory, bool withRsd) {
  std::string prefix = directory.empty() ? "" : directory + "/";
  if (withRsd) WriteBytes(prefix + "m.rsd", kModelRsd);
  WriteBytes(prefix + "m.ply", kModelPly);
  WriteBytes(prefix + "m.mat", kModelMat);
  WriteBytes(prefix + "m.grp", kModelGrp);
  std::string tim = ModelTim();
  WriteBytes(prefix + "t.tim", tim);
  // 30 bytes keep the 8-byte file header, the 12-byte CLUT header and five of the 16 entries.
  WriteBytes(prefix + "short.tim", tim.substr(0, 30));
  mkdir((prefix + "dir").c_str(), 0777);
}

}  // namespace tamrosk2::fuzz

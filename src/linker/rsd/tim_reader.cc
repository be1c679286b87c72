// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/rsd/tim_reader.h"

#include <cstring>

#include "format/little_endian.h"
#include "format/tim_format.h"
#include "linker/run/fault.h"
#include "platform/file.h"

namespace tamrosk2 {
namespace {

void ReadHeader(platform::InputFile& tim, uint8_t* header, size_t size) {
  if (tim.Read(header, size) != size) Fail(Msg::kTimShort, {tim.name()});
}

}  // namespace

std::optional<TextureEntry> ReadTextureEntry(const char* line, platform::FileSystem& files,
                                             DependencyLog* dependencies) {
  if (std::strstr(line, "TEX[") == nullptr) return std::nullopt;
  // The name follows the first ']' of the line, wherever the "TEX[" stands.
  const char* bracket = std::strchr(line, ']');
  if (bracket == nullptr) return std::nullopt;
  const char* name = bracket + 1;
  while (*name == ' ' || *name == '\t' || *name == '=') ++name;
  if (*name == '\0') return std::nullopt;

  std::unique_ptr<platform::InputFile> tim = files.OpenInput(name);
  if (!tim) Fail(Msg::kTimCannotOpen, {name});
  if (dependencies) dependencies->Add(*tim);

  uint8_t fileHeader[kTimFileHeaderBytes];
  ReadHeader(*tim, fileHeader, sizeof fileHeader);
  uint32_t flags = GetU32(fileHeader + 4);

  // Without a CLUT block there are no CLUT coordinates: the CLUT id is 0.
  uint16_t clut = 0;
  if (flags & kTimHasClut) {
    uint8_t clutHeader[kTimBlockHeaderBytes];
    ReadHeader(*tim, clutHeader, sizeof clutHeader);
    uint32_t x = GetU16(clutHeader + 4);
    uint32_t y = GetU16(clutHeader + 6);
    clut = TimClutId(x, y);
    int64_t entryBytes = int64_t{GetU16(clutHeader + 8)} * GetU16(clutHeader + 10) * 2;
    int64_t size = tim->Size();
    if (size >= 0 && tim->Position() + entryBytes > size) Fail(Msg::kTimShort, {tim->name()});
    if (!tim->Seek(entryBytes, platform::SeekFrom::kCurrent)) Fail(Msg::kTimShort, {tim->name()});
  }

  uint8_t imageHeader[kTimBlockHeaderBytes];
  ReadHeader(*tim, imageHeader, sizeof imageHeader);
  uint32_t x = GetU16(imageHeader + 4);
  uint32_t y = GetU16(imageHeader + 6);
  return TimTextureEntry(flags & 3, x, y, clut);
}

}  // namespace tamrosk2

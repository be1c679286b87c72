// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/rsd/tim_reader.h"

#include <cstring>

#include "format/tim_format.h"
#include "linker/run/fault.h"
#include "platform/file.h"

namespace tamrosk2 {
namespace {

// Turns a TEX line into a texture entry from the headers of the TIM file it names, without reading
// any pixels. The headers are taken strictly front to back: the file header, a CLUT block where
// there is one, then the image block. Each goes through ReadHeader, which ends the run when fewer
// bytes arrive than were asked for.
void ReadHeader(platform::InputFile& tim, uint8_t* header, size_t size) {
  if (tim.Read(header, size) != size) Fail(Msg::kTimShort, {tim.name()});
}

TimBlockHeader ReadBlockHeader(platform::InputFile& tim) {
  uint8_t bytes[kTimBlockHeaderBytes];
  ReadHeader(tim, bytes, sizeof bytes);
  return GetTimBlockHeader(bytes);
}

}  // namespace

std::optional<TextureEntry> ReadTextureEntry(const char* line, platform::FileSystem& files,
                                             DependencyLog* dependencies) {
  if (std::strstr(line, "TEX[") == nullptr) return std::nullopt;
  // The name follows the first ']' of the line, wherever the "TEX[" stands.
  const char* bracket = std::strchr(line, ']');
  if (bracket == nullptr) return std::nullopt;
  // For "TEX[0]=car.tim" the loop stops at 'c'; blanks behind the name stay part of it.
  const char* name = bracket + 1;
  while (*name == ' ' || *name == '\t' || *name == '=') ++name;
  if (*name == '\0') return std::nullopt;

  std::unique_ptr<platform::InputFile> tim = files.OpenInput(name);
  if (!tim) Fail(Msg::kTimCannotOpen, {name});
  // Recorded before a header is read, so a file that turns out cut short is logged too.
  if (dependencies) dependencies->Add(*tim);

  uint8_t fileBytes[kTimFileHeaderBytes];
  ReadHeader(*tim, fileBytes, sizeof fileBytes);
  TimFileHeader fileHeader = GetTimFileHeader(fileBytes);

  // Without a CLUT block there are no CLUT coordinates: the CLUT id is 0.
  uint16_t clut = 0;
  if (fileHeader.HasClut()) {
    TimBlockHeader clutHeader = ReadBlockHeader(*tim);
    clut = TimClutId(clutHeader.x, clutHeader.y);
    int64_t entryBytes = static_cast<int64_t>(clutHeader.WordBytes());
    int64_t size = tim->Size();
    // A seek past the end may succeed, so the length is compared first: 512 entry bytes from
    // position 20 need a size of at least 532. A negative size skips this check.
    if (size >= 0 && tim->Position() + entryBytes > size) Fail(Msg::kTimShort, {tim->name()});
    if (!tim->Seek(entryBytes, platform::SeekFrom::kCurrent)) Fail(Msg::kTimShort, {tim->name()});
  }

  TimBlockHeader image = ReadBlockHeader(*tim);
  return TimTextureEntry(fileHeader.PixelMode(), image.x, image.y, clut);
}

}  // namespace tamrosk2

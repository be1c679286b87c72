// SPDX-License-Identifier: GPL-3.0-or-later
// The TIM header reader over arbitrary file contents: the ids come from the headers when the
// file holds all of them, and the one fault otherwise is the cut-short message.
#include <cstring>
#include <optional>
#include <string>

#include "format/little_endian.h"
#include "fuzz_support.h"
#include "linker/rsd/tim_reader.h"
#include "linker/run/fault.h"

namespace {

using tamrosk2::fuzz::Word;

// The bytes the headers take: the 8-byte file header, with bit 3 of its flag word a 12-byte
// CLUT header and width x height 16-bit entries, then the 12-byte image header.
std::optional<uint64_t> HeaderBytes(std::string_view tim) {
  if (tim.size() < 8) return std::nullopt;
  uint64_t needed = 8;
  if (Word(tim, 4) & 8) {
    if (tim.size() < 20) return std::nullopt;
    needed += 12 + uint64_t{Word(tim, 16) & 0xFFFF} * (Word(tim, 16) >> 16) * 2;
  }
  return needed + 12;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamrosk2::fuzz::Iteration iteration;
  std::string_view tim(reinterpret_cast<const char*>(data), size);
  tamrosk2::fuzz::WriteBytes("t.tim", tim);

  std::optional<uint64_t> needed = HeaderBytes(tim);
  bool complete = needed && *needed <= size;
  try {
    std::optional<tamrosk2::TextureEntry> entry =
        tamrosk2::ReadTextureEntry("TEX[0] = t.tim", tamrosk2::platform::RealFiles());
    TAMROSK2_FUZZ_CHECK(complete, "a file without all its headers is refused");
    TAMROSK2_FUZZ_CHECK(entry.has_value(), "a TEX line naming a file yields an entry");
    TAMROSK2_FUZZ_CHECK((entry->texturePage & 0xFE60) == 0, "page id bits 5, 6, 9-15 are 0");
    uint32_t flags = Word(tim, 4);
    size_t image = static_cast<size_t>(*needed - 12);
    uint32_t x = Word(tim, image + 4) & 0xFFFF;
    uint32_t y = Word(tim, image + 4) >> 16;
    TAMROSK2_FUZZ_CHECK(
        entry->texturePage == (((flags & 3) << 7) | (((y >> 8) & 1) << 4) | ((x >> 6) & 15)),
        "page id from the image header");
    if (!(flags & 8)) TAMROSK2_FUZZ_CHECK(entry->clut == 0, "no CLUT block, CLUT id 0");
  } catch (const tamrosk2::Fault& fault) {
    TAMROSK2_FUZZ_CHECK(!complete, "a file with all its headers is read");
    TAMROSK2_FUZZ_CHECK(
        fault.bytes() == tamrosk2::FormatMessage(tamrosk2::Msg::kTimShort, {"t.tim"}),
        fault.bytes());
  }
  return 0;
}

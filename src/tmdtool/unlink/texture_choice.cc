// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/unlink/texture_choice.h"

#include <optional>

#include "format/tim_format.h"
#include "tmdtool/unlink/names.h"

namespace tamrosk2::tmdtool {
namespace {

// True when the image holds every texture coordinate of the packet, which count from its page.
bool HoldsCoordinates(const TimIds& ids, const PacketLines& lines) {
  for (int k = 0; k < lines.uvCount; ++k) {
    uint32_t u = lines.uv[k].u, v = lines.uv[k].v;
    // The first test keeps the unsigned subtraction from wrapping. With offset 64 and width 32, u
    // may be 64 to 95.
    if (u < ids.offsetU || u - ids.offsetU >= ids.widthTexels) return false;
    if (v < ids.offsetV || v - ids.offsetV >= ids.height) return false;
  }
  return true;
}

}  // namespace

size_t TextureChooser::Choose(const PacketLines& lines, std::vector<SetTim>& files) {
  std::optional<size_t> pick;
  for (size_t i = 0; i < ids_.size(); ++i) {
    const TimIds& ids = ids_[i];
    // A CLUT id of 0xffff makes the linker pass the TEX line over.
    if (ids.texturePage != lines.texturePage || ids.clut != lines.clut || ids.clut == 0xFFFF) {
      continue;
    }
    // The first image with matching ids stays the fallback when none holds the coordinates.
    if (!pick) pick = i;
    if (HoldsCoordinates(ids, lines)) {
      pick = i;
      break;
    }
  }
  if (pick) {
    // files.size() is the index the pushed entry will get; an image already copied keeps its old
    // one.
    auto [at, added] = copied_.try_emplace(*pick, files.size());
    if (added) {
      const TimIds& ids = ids_[*pick];
      const TimInput& input = inputs_[*pick];
      files.push_back({BaseName(input.path), input.path, input.bytes, ids.texturePage, ids.clut,
                       ids.offsetU, ids.offsetV});
    }
    return at->second;
  }
  // Pages that differ only in the unused bits share one made file.
  uint16_t page = static_cast<uint16_t>(lines.texturePage & ~kUnusedPageBits);
  // 0xFFFF would make the linker skip the TEX line, so the nearest id stands in, and the packet's
  // CLUT id changes.
  uint16_t clut = lines.clut == 0xFFFF ? 0xFFFE : lines.clut;
  // Page 0x001F with CLUT 0x7FFF gives the key 0x7FFF001F.
  auto [at, added] = madeFor_.try_emplace(page | uint32_t{clut} << 16, files.size());
  if (added) {
    made_.push_back(files.size());
    // The name stays empty until NameMade.
    files.push_back({"", "", SmallTim(page, clut), page, clut, 0, 0});
  }
  return at->second;
}

// Call it after the last Choose, since each suffix depends on the final count of made files.
void TextureChooser::NameMade(const std::string& stem, std::vector<SetTim>& files) const {
  for (size_t i = 0; i < made_.size(); ++i) {
    files[made_[i]].name = stem + "_tex" + NumberSuffix(i, made_.size()) + ".tim";
  }
}

}  // namespace tamrosk2::tmdtool

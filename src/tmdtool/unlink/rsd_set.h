// SPDX-License-Identifier: GPL-3.0-or-later
// The RSD sets of an unlink: each an RsdSet (format/rsd_set.h) whose TEX lines name the TIM
// files below, copied from --tim images or made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/records.h"
#include "format/rsd_set.h"

namespace tamrosk2::tmdtool {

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

// The texture page id and CLUT id a polygon's TEX line gives, and the image offset the linker
// adds to its texture coordinates.
using TextureUse = TextureEntry;

}  // namespace tamrosk2::tmdtool

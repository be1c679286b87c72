// SPDX-License-Identifier: GPL-3.0-or-later
// Which TIM file each textured packet's TEX line names: a --tim image that gives the packet's
// texture page and CLUT, or a small one made for the pair.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tmdtool/unlink/packet_text.h"
#include "tmdtool/unlink/rsd_set.h"
#include "tmdtool/unlink/tim_files.h"

namespace tamrosk2::tmdtool {

// A --tim image: its path as given and its bytes.
struct TimInput {
  std::string path;
  std::vector<uint8_t> bytes;
};

class TextureChooser {
 public:
  // `inputs` and their `ids` in the same order; `inputs` must outlive the chooser. Never fails.
  TextureChooser(const std::vector<TimInput>& inputs, std::vector<TimIds> ids)
      : inputs_(inputs), ids_(std::move(ids)) {}

  // The index in `files` of the TIM file for `lines`, added to `files` on its first use: a
  // --tim image with the packet's ids (the first that holds its coordinates, else the first),
  // else a small one made for the pair. Never fails.
  size_t Choose(const PacketLines& lines, std::vector<SetTim>& files);

  // Names the TIM files made here stem_tex00.tim, stem_tex01.tim, ... Never fails.
  void NameMade(const std::string& stem, std::vector<SetTim>& files) const;

 private:
  const std::vector<TimInput>& inputs_;
  std::vector<TimIds> ids_;
  std::vector<size_t> made_;                      // the files made here, in order
  std::unordered_map<size_t, size_t> copied_;     // input index -> file index
  std::unordered_map<uint32_t, size_t> madeFor_;  // page id | CLUT id << 16 -> file index
};

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The textures of a glTF export: for each texture page and CLUT that packets use, the part of
// the page they use, cut from the frame buffer that the TIM images filled, CLUT applied, the
// colour word 0x0000 transparent. A part that lies inside one TIM image grows to that image's
// whole rectangle within the page, so that texture coordinates count from the image's corner
// as in the files the model was made from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "format/packet_decoder.h"
#include "tmdtool/image/rgba_image.h"
#include "tmdtool/tim/frame_buffer.h"
#include "tmdtool/tim/texture_key.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// A rectangle of a texture page in texels: U from `u`, V from `v`.
struct TextureRegion {
  int u = 0, v = 0, width = 0, height = 0;
};

struct CutTexture {
  TextureKey key;
  TextureRegion region;
  RgbaImage image;  // region.width x region.height
};

class TextureCutter {
 public:
  // Notes the texels a textured packet reaches: the box of its coordinates, or a sprite's
  // rectangle. Packets without a texture are ignored. Never fails.
  void Use(const DecodedPacket& packet);

  // Every region used, cut from `frameBuffer` and grown to the TIM image of `tims` that holds
  // it, in key order. A region whose every texel no TIM image filled is left out; other texels
  // that none filled come out opaque grey. Never fails.
  std::vector<CutTexture> Cut(const FrameBuffer& frameBuffer, std::span<const TimFile> tims) const;

 private:
  struct Box {
    int u0 = 256, v0 = 256, u1 = -1, v1 = -1;  // inclusive
  };
  std::map<TextureKey, Box> used_;
};

}  // namespace tamrosk2::tmdtool

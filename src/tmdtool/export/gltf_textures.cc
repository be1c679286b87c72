// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/export/gltf_textures.h"

#include <algorithm>

namespace tamrosk2::tmdtool {
namespace {

// The rectangle of `tim`'s image within `page`, in texels, or nullopt when it lies elsewhere
// or holds texels of another pixel mode.
std::optional<TextureRegion> ImageWithin(const TimFile& tim, const TexturePage& page) {
  if (static_cast<int>(tim.Mode()) != page.pixelMode) return std::nullopt;
  int perWord = TexelsPerWord(tim.Mode());
  // The frame buffer's x counts 16-bit words while U counts texels, so the distance from the
  // page's left edge is multiplied; rows need no such step. With 4 texels a word, an image 16
  // words right of the page starts at u0 = 64.
  int u0 = (tim.image.x - page.x) * perWord, v0 = tim.image.y - page.y;
  int u1 = std::min(u0 + PageTexels(tim), 256), v1 = std::min(v0 + tim.Height(), 256);
  // Clamped only after u1 and v1 are taken from the true corner. An image 128 texels wide at u0 =
  // -64 ends at 64; clamping first would move that end to 128.
  u0 = std::max(u0, 0);
  v0 = std::max(v0, 0);
  if (u0 >= u1 || v0 >= v1) return std::nullopt;
  return TextureRegion{u0, v0, u1 - u0, v1 - v0};
}

}  // namespace

void TextureCutter::Use(const DecodedPacket& packet) {
  if (!packet.hasTexture) return;
  // A new key starts with an inverted box (256 to -1), so the first point reached sets all four
  // edges.
  Box& box = used_[TextureKeyOf(packet)];
  auto reach = [&](int u, int v) {
    u = std::clamp(u, 0, 255);
    v = std::clamp(v, 0, 255);
    box = Box{std::min(box.u0, u), std::min(box.v0, v), std::max(box.u1, u), std::max(box.v1, v)};
  };
  if (packet.traits.kind == PolygonKind::kSprite) {
    // The box is inclusive, hence the - 1: a sprite at u = 10, 16 wide, reaches 10 to 25. A size
    // of 0 counts as 1, and a rectangle running past the page stops at 255.
    reach(packet.uv[0].u, packet.uv[0].v);
    reach(packet.uv[0].u + std::max(1, int{packet.width}) - 1,
          packet.uv[0].v + std::max(1, int{packet.height}) - 1);
    return;
  }
  for (int k = 0; k < packet.uvCount; ++k) reach(packet.uv[k].u, packet.uv[k].v);
}

std::vector<CutTexture> TextureCutter::Cut(const FrameBuffer& frameBuffer,
                                           std::span<const TimFile> tims) const {
  std::vector<CutTexture> cut;
  for (const auto& [key, box] : used_) {
    TexturePage page = DecodeTexturePage(key.page);
    ClutPosition clut = DecodeClut(key.clut);
    TextureRegion region{box.u0, box.v0, box.u1 - box.u0 + 1, box.v1 - box.v0 + 1};
    for (const TimFile& tim : tims) {
      std::optional<TextureRegion> image = ImageWithin(tim, page);
      // The image's far edge is exclusive and the box's inclusive: an image 64 wide at 0 holds u1
      // = 63. The first image in `tims` that holds the whole box wins.
      if (image && image->u <= box.u0 && image->v <= box.v0 && image->u + image->width > box.u1 &&
          image->v + image->height > box.v1) {
        region = *image;
        break;
      }
    }
    CutTexture texture{key, region, RgbaImage::Blank(region.width, region.height)};
    bool anyLoaded = false;
    uint8_t* out = texture.image.rgba.data();
    for (int v = 0; v < region.height; ++v) {
      for (int u = 0; u < region.width; ++u, out += 4) {
        Texel texel = SampleTexel(frameBuffer, page, clut, region.u + u, region.v + v);
        anyLoaded |= texel.state != Texel::State::kNotLoaded;
        Rgb colour = texel.state == Texel::State::kColour        ? texel.colour
                     : texel.state == Texel::State::kTransparent ? Rgb{}
                                                                 : Rgb{128, 128, 128};
        out[0] = colour.r;
        out[1] = colour.g;
        out[2] = colour.b;
        out[3] = texel.state == Texel::State::kTransparent ? 0 : 255;
      }
    }
    // The result can therefore be shorter than the set of keys used, and a caller has to look
    // textures up by key.
    if (anyLoaded) cut.push_back(std::move(texture));
  }
  return cut;
}

}  // namespace tamrosk2::tmdtool

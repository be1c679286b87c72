// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/texture/vram_map.h"

#include <array>
#include <optional>

#include "format/rgb.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool {

namespace {

using Colour = Rgb;

// Set is the one way colours get into the picture, so its bounds check lets Outline and the image
// drawing pass positions that lie outside it.
class Canvas {
 public:
  Canvas() : image_(RgbaImage::Blank(kFrameBufferWidth, kFrameBufferHeight)) {
    // Texture pages (64 words x 256 lines) in two shades.
    for (int y = 0; y < kFrameBufferHeight; ++y) {
      for (int x = 0; x < kFrameBufferWidth; ++x) {
        // Page column plus page row picks the shade: (70, 10) gives 1 + 0, odd and lighter, while
        // (70, 300) gives 1 + 1, even and darker.
        bool odd = (x / 64 + y / 256) % 2 != 0;
        Set(x, y, odd ? Colour{44, 44, 52} : Colour{30, 30, 36});
      }
    }
  }

  // Draws only inside the frame buffer.
  void Set(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= kFrameBufferWidth || y >= kFrameBufferHeight) return;
    uint8_t* p = image_.rgba.data() + 4 * (size_t(y) * kFrameBufferWidth + size_t(x));
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 255;
  }

  // The first loop covers the corners, so the second needs only the lines between. A rectangle at
  // 0,0 of 64x256 words is framed by columns -1 and 64, and its top and left sides are clipped
  // away.
  void Outline(const FrameRect& r, Colour colour) {
    for (int x = r.x - 1; x <= r.x + r.width; ++x) {
      Set(x, r.y - 1, colour);
      Set(x, r.y + r.height, colour);
    }
    for (int y = r.y; y < r.y + r.height; ++y) {
      Set(r.x - 1, y, colour);
      Set(r.x + r.width, y, colour);
    }
  }

  // Moves the picture out, so nothing may be drawn on the canvas afterwards.
  RgbaImage Take() { return std::move(image_); }

 private:
  RgbaImage image_;
};

void DrawWords(Canvas& canvas, const TimBlock& block) {
  for (int row = 0; row < block.height; ++row) {
    for (int column = 0; column < block.width; ++column) {
      uint8_t rgba[4];
      ColourToRgba(block.words[size_t(row) * block.width + size_t(column)], rgba);
      if (rgba[3] != 0) canvas.Set(block.x + column, block.y + row, {rgba[0], rgba[1], rgba[2]});
    }
  }
}

// The image's texels through CLUT row 0, or nothing for one whose indices have no CLUT row to
// be looked up in.
std::optional<RgbaImage> DecodedTexels(const TimFile& tim) {
  try {
    return DecodeTimImage(tim, 0);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Each word of the image shows the texels it holds.
void DrawImage(Canvas& canvas, const TimFile& tim) {
  std::optional<RgbaImage> decoded = DecodedTexels(tim);
  if (!decoded) {
    // The words as they are.
    DrawWords(canvas, tim.image);
    return;
  }
  PixelMode mode = tim.Mode();
  int perWord = TexelsPerWord(mode);
  for (int row = 0; row < tim.image.height; ++row) {
    for (int column = 0; column < tim.image.width; ++column) {
      // A 24-bit texel takes 3 bytes and a word 2, so word c starts at byte 2c: words 0 and 1 both
      // show texel 0, and word 2, at byte 4, shows texel 1.
      int first = mode == PixelMode::k24Bit ? 2 * column / 3 : column * perWord;
      int count = mode == PixelMode::k24Bit ? 1 : perWord;
      unsigned sum[3] = {0, 0, 0}, opaque = 0;
      for (int k = 0; k < count && first + k < decoded->width; ++k) {
        const uint8_t* p = decoded->At(first + k, row);
        if (p[3] == 0) continue;
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
        ++opaque;
      }
      // Keeps the division below from dividing by zero, and leaves what was drawn beneath in view.
      if (opaque == 0) continue;
      canvas.Set(tim.image.x + column, tim.image.y + row,
                 {uint8_t(sum[0] / opaque), uint8_t(sum[1] / opaque), uint8_t(sum[2] / opaque)});
    }
  }
}

}  // namespace

RgbaImage DrawVramMap(const std::vector<TimFile>& tims, const std::vector<MapArea>& areas) {
  Canvas canvas;
  // A later file covers an earlier one where they share words, and a file's image covers its own
  // CLUT.
  for (const TimFile& tim : tims) {
    if (tim.clut) DrawWords(canvas, *tim.clut);
    DrawImage(canvas, tim);
  }
  // Display areas first, so that the outlines of what overlaps them stay on top; faults last.
  for (MapArea::Kind kind :
       {MapArea::Kind::kDisplay, MapArea::Kind::kImage, MapArea::Kind::kClut}) {
    for (const MapArea& area : areas) {
      if (area.kind != kind || area.faulty) continue;
      canvas.Outline(area.rect, kind == MapArea::Kind::kDisplay ? Colour{255, 0, 255}
                                : kind == MapArea::Kind::kImage ? Colour{255, 208, 0}
                                                                : Colour{0, 208, 255});
    }
  }
  for (const MapArea& area : areas) {
    if (area.faulty) canvas.Outline(area.rect, {255, 32, 32});
  }
  return canvas.Take();
}

}  // namespace tamrosk2::tmdtool

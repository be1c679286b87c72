// SPDX-License-Identifier: GPL-3.0-or-later
// A small software rasteriser: an RGB picture with a depth buffer, triangles filled with
// attributes interpolated across them, lines and upright rectangles. Screen coordinates run
// right and down in pixels, pixel (i, j) covering [i, i + 1) x [j, j + 1) with its centre at
// (i + 0.5, j + 0.5); a smaller depth is nearer. A semi-transparent primitive (any blend mode
// but kOpaque) mixes its colour with the pixel's, each channel clamped to 0..255, and leaves
// the depth as it was, so that what lies behind it and is drawn later still shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "format/packet_decoder.h"
#include "tmdtool/image/picture.h"

namespace tamrosk2::tmdtool {

// The attributes a triangle carries to its pixels: a modulation colour (red, green, blue on the
// scale where 128 leaves a texel unchanged) and texture coordinates.
struct Attributes {
  std::array<double, 3> shade{};
  double u = 0, v = 0;
};

struct ScreenVertex {
  double x = 0, y = 0, depth = 0;
  Attributes attributes;
};

// What a pixel becomes from its interpolated attributes: a colour, or nothing (transparent).
using PixelShader = std::function<std::optional<Rgb>(const Attributes&)>;

class Canvas {
 public:
  // Never fails; the size is the caller's to bound.
  Canvas(int width, int height, Rgb background);

  // Fills the pixels whose centres lie inside the triangle, either way round. Vertex positions
  // are snapped to 1/16 pixel and tested with exact integer edge functions; a centre on an
  // edge belongs to the triangle whose edge is a top or a left one, so that two triangles
  // sharing an edge never both draw a pixel and never both leave it out. Positions far off the
  // picture are clamped; a triangle of no area draws nothing. Never fails.
  void FillTriangle(const std::array<ScreenVertex, 3>& vertices, const PixelShader& shader,
                    BlendMode blend = BlendMode::kOpaque);

  // One pixel wide, from centre to centre, attributes interpolated along it; clipped to the
  // picture, so any positions will do. Never fails.
  void DrawLine(const ScreenVertex& from, const ScreenVertex& to, const PixelShader& shader,
                BlendMode blend = BlendMode::kOpaque);

  // Pixels x0 <= x < x0 + width, y0 <= y < y0 + height at one depth; the shader sees u and v
  // as the pixel's offsets from the corner. Clipped to the picture; never fails.
  void FillRectangle(int x0, int y0, int width, int height, double depth, const PixelShader& shader,
                     BlendMode blend = BlendMode::kOpaque);

  // What has been drawn so far. Never fails.
  const Picture& picture() const { return picture_; }

 private:
  void Plot(int x, int y, double depth, const PixelShader& shader, const Attributes& a,
            BlendMode blend);

  Picture picture_;
  std::vector<double> depth_;
};

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/render/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamrosk2::tmdtool {
namespace {

// Draws triangles, lines and rectangles into an RGB picture pixel by pixel. Each primitive works
// out which pixels it covers and their depth and attributes, then hands them to Plot, where the
// depth test, the shader call and the write or mix happen. The picture and the depth buffer have
// the same row-by-row layout, so one index serves both. Mixing primitives are tested against the
// depth buffer but leave no depth behind, so the result depends on drawing order: Render draws the
// opaque packets first.
constexpr int64_t kSubpixel = 16;
// Far enough off screen that nothing overflows 64-bit edge functions, near enough to keep
// every pixel of a picture reachable.
constexpr double kFarAway = 1 << 24;

// Rounds to the nearest 1/16 pixel, so 1.53 becomes 24. After the clamp a coordinate is at most
// 2^28, which keeps the products in Edge below 2^59.
int64_t Snap(double value) {
  return std::llround(std::clamp(value, -kFarAway, kFarAway) * kSubpixel);
}

struct Point {
  int64_t x, y;
};

// Twice the signed area of (a, b, p) in subpixel units; positive when p lies on the interior
// side of a -> b for a triangle of positive area.
int64_t Edge(Point a, Point b, Point p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// With y pointing down and positive area, a top edge runs right along a row and a left edge
// runs upwards.
bool TopLeft(Point a, Point b) { return (a.y == b.y && b.x > a.x) || b.y < a.y; }

// A plain weighted sum without perspective division, which suits the orthographic projection in
// render.cc. The weights must already add up to 1.
Attributes Blend(const std::array<const Attributes*, 3>& a, const std::array<double, 3>& w) {
  Attributes out;
  for (int c = 0; c < 3; ++c) {
    out.shade[c] = w[0] * a[0]->shade[c] + w[1] * a[1]->shade[c] + w[2] * a[2]->shade[c];
  }
  out.u = w[0] * a[0]->u + w[1] * a[1]->u + w[2] * a[2]->u;
  out.v = w[0] * a[0]->v + w[1] * a[1]->v + w[2] * a[2]->v;
  return out;
}

// One channel of a semi-transparent pixel over what lies behind it.
uint8_t Blended(BlendMode blend, int back, int front) {
  int value = back;
  switch (blend) {
    case BlendMode::kOpaque:
      value = front;
      break;
    case BlendMode::kAverage:
      // Each half is rounded down before the sum, so 255 over 255 gives 254.
      value = back / 2 + front / 2;
      break;
    case BlendMode::kAdd:
      value = back + front;
      break;
    case BlendMode::kSubtract:
      value = back - front;
      break;
    case BlendMode::kAddQuarter:
      value = back + front / 4;
      break;
  }
  // Without the clamp the cast would wrap: 200 + 255 / 4 is 263 and would be stored as 7.
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

// Depth starts at infinity, so the first opaque pixel of finite depth passes the test in Plot.
Canvas::Canvas(int width, int height, Rgb background)
    : depth_(size_t(width) * size_t(height), std::numeric_limits<double>::infinity()) {
  picture_.width = width;
  picture_.height = height;
  picture_.rgb.resize(3 * size_t(width) * size_t(height));
  for (size_t i = 0; i < picture_.rgb.size(); i += 3) {
    picture_.rgb[i] = background.r;
    picture_.rgb[i + 1] = background.g;
    picture_.rgb[i + 2] = background.b;
  }
}

void Canvas::Plot(int x, int y, double depth, const PixelShader& shader, const Attributes& a,
                  BlendMode blend) {
  // DrawLine relies on this check: its clipping admits x equal to the width, one column too far.
  if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
  size_t at = size_t(y) * size_t(picture_.width) + size_t(x);
  // At equal depth the pixel drawn first stays. Testing before the shader runs spares the work for
  // hidden pixels.
  if (!(depth < depth_[at])) return;
  std::optional<Rgb> colour = shader(a);
  // A transparent pixel leaves the depth untouched too, so later primitives show through the hole.
  if (!colour) return;
  uint8_t* pixel = picture_.rgb.data() + 3 * at;
  uint8_t front[3] = {colour->r, colour->g, colour->b};
  if (blend == BlendMode::kOpaque) {
    depth_[at] = depth;
    std::copy(front, front + 3, pixel);
    return;
  }
  for (int c = 0; c < 3; ++c) pixel[c] = Blended(blend, pixel[c], front[c]);
}

void Canvas::FillTriangle(const std::array<ScreenVertex, 3>& vertices, const PixelShader& shader,
                          BlendMode blend) {
  std::array<int, 3> order = {0, 1, 2};
  std::array<Point, 3> p;
  for (int i = 0; i < 3; ++i) p[i] = {Snap(vertices[i].x), Snap(vertices[i].y)};
  int64_t area = Edge(p[0], p[1], p[2]);
  if (area == 0) return;
  if (area < 0) {
    // The order is swapped along with the points, so that each corner keeps its own depth and
    // attributes.
    std::swap(order[1], order[2]);
    std::swap(p[1], p[2]);
    area = -area;
  }
  const ScreenVertex& v0 = vertices[order[0]];
  const ScreenVertex& v1 = vertices[order[1]];
  const ScreenVertex& v2 = vertices[order[2]];
  int64_t minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
  int64_t minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
  // The extra pixel on each side makes up for the division rounding towards zero; the edge tests
  // below decide the real coverage.
  int x0 = int(std::max<int64_t>(0, minX / kSubpixel - 1));
  int y0 = int(std::max<int64_t>(0, minY / kSubpixel - 1));
  int x1 = int(std::min<int64_t>(picture_.width - 1, maxX / kSubpixel + 1));
  int y1 = int(std::min<int64_t>(picture_.height - 1, maxY / kSubpixel + 1));
  // Pixels on an edge that is neither top nor left are left to the neighbour.
  int64_t bias0 = TopLeft(p[1], p[2]) ? 0 : 1;
  // Edge values are integers, so a bias of 1 rejects exactly the centres lying on the edge. Two
  // triangles sharing an edge run along it in opposite directions, so just one of them has bias 0.
  int64_t bias1 = TopLeft(p[2], p[0]) ? 0 : 1;
  int64_t bias2 = TopLeft(p[0], p[1]) ? 0 : 1;
  std::array<const Attributes*, 3> attributes = {&v0.attributes, &v1.attributes, &v2.attributes};
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      Point centre{x * kSubpixel + kSubpixel / 2, y * kSubpixel + kSubpixel / 2};
      int64_t w0 = Edge(p[1], p[2], centre), w1 = Edge(p[2], p[0], centre);
      int64_t w2 = Edge(p[0], p[1], centre);
      if (w0 < bias0 || w1 < bias1 || w2 < bias2) continue;
      // Each edge value belongs to the opposite corner, and the three add up to the area. For
      // corners (0, 0), (4, 0) and (0, 4), pixel (0, 0) gets 3072, 512 and 512 of 4096: weights
      // 0.75, 0.125 and 0.125.
      std::array<double, 3> weight = {double(w0) / double(area), double(w1) / double(area),
                                      double(w2) / double(area)};
      double depth = weight[0] * v0.depth + weight[1] * v1.depth + weight[2] * v2.depth;
      Plot(x, y, depth, shader, Blend(attributes, weight), blend);
    }
  }
}

void Canvas::DrawLine(const ScreenVertex& from, const ScreenVertex& to, const PixelShader& shader,
                      BlendMode blend) {
  // Clipped to the picture first (Liang and Barsky), so that a long line costs no more than
  // its visible part.
  double dx = to.x - from.x, dy = to.y - from.y;
  double t0 = 0, t1 = 1;
  // Narrows [t0, t1] to where t * p <= q, one call per picture side. From x = -50 to 150 in a
  // picture 100 wide, the left side gives t0 = 0.25 and the right side t1 = 0.75.
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    return t0 <= t1;
  };
  if (!clip(-dx, from.x) || !clip(dx, picture_.width - from.x) || !clip(-dy, from.y) ||
      !clip(dy, picture_.height - from.y)) {
    return;
  }
  double steps = std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * (t1 - t0));
  int count = int(std::min(steps, double(picture_.width + picture_.height)));
  std::array<const Attributes*, 3> attributes = {&from.attributes, &to.attributes, &to.attributes};
  for (int i = 0; i <= count; ++i) {
    // Both ends are plotted; a count of 0 would divide by zero, so it plots the one point at t0.
    double t = t0 + (count == 0 ? 0 : (t1 - t0) * i / count);
    double x = from.x + t * dx, y = from.y + t * dy;
    Plot(int(std::floor(x)), int(std::floor(y)), from.depth + t * (to.depth - from.depth), shader,
         Blend(attributes, {1 - t, t, 0}), blend);
  }
}

void Canvas::FillRectangle(int x0, int y0, int width, int height, double depth,
                           const PixelShader& shader, BlendMode blend) {
  int xStart = std::max(0, x0), yStart = std::max(0, y0);
  // Summed in 64 bits, since x0 + width could overflow an int.
  int64_t xEnd = std::min<int64_t>(picture_.width, int64_t{x0} + width);
  int64_t yEnd = std::min<int64_t>(picture_.height, int64_t{y0} + height);
  for (int y = yStart; y < yEnd; ++y) {
    for (int x = xStart; x < xEnd; ++x) {
      Attributes a;
      // Measured from the unclipped corner: with x0 = -3 the first visible pixel has u = 3.
      a.u = x - x0;
      a.v = y - y0;
      Plot(x, y, depth, shader, a, blend);
    }
  }
}

}  // namespace tamrosk2::tmdtool

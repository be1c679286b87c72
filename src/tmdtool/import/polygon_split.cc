// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/polygon_split.h"

#include <array>
#include <cmath>

namespace tamrosk2::tmdtool::import {
namespace {

// The half turn as the angles are compared with: the float nearest 3.1415926538.
constexpr float kHalfTurn = 3.1415926538f;

// `v` made one long by its inverse length, in single precision; a zero vector stays as it is.
Vec3<float> Unit(const Vec3<float>& v) {
  float length = std::sqrt(Dot(v, v));
  if (length == 0) return v;
  return v * (1.0f / length);
}

// A quadrilateral has at most one corner whose inside angle passes a half turn: the one where
// the angles between the diagonal from it and its two edges add up to more.
uint32_t ReflexCorner(std::span<const Vec3<float>> c) {
  for (uint32_t i = 0; i < 4; ++i) {
    const Vec3<float>& at = c[i];
    Vec3<float> before = Unit(c[(i + 3) % 4] - at);
    Vec3<float> diagonal = Unit(c[(i + 2) % 4] - at);
    Vec3<float> after = Unit(c[(i + 1) % 4] - at);
    float angle = std::acos(Dot(before, diagonal)) + std::acos(Dot(after, diagonal));
    if (angle > kHalfTurn) return i;
  }
  return 0;
}

struct Point2 {
  float x = 0, y = 0;
  bool operator==(const Point2&) const = default;
};

// The face seen along the axis its Newell normal is longest on, from the side that normal
// points to, so that its corners run counter-clockwise.
std::vector<Point2> Projected(std::span<const Vec3<float>> c) {
  size_t n = c.size();
  Vec3<float> normal;
  for (size_t i = 1; i <= n; ++i) {
    const Vec3<float>& at = c[i % n];
    const Vec3<float>& next = c[(i + 1) % n];
    const Vec3<float>& before = c[i - 1];
    normal.z += at.x * (next.y - before.y);
    normal.x += at.y * (next.z - before.z);
    normal.y += at.z * (next.x - before.x);
  }
  float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  int u = 0, v = 1;
  float toward = normal.z;
  if (ax > ay) {
    if (ax > az) u = 1, v = 2, toward = normal.x;
  } else if (ay > az) {
    u = 2, v = 0, toward = normal.y;
  }
  if (toward < 0) std::swap(u, v);
  std::vector<Point2> points;
  points.reserve(n);
  for (const Vec3<float>& p : c) {
    const float xyz[3] = {p.x, p.y, p.z};
    points.push_back({xyz[u], xyz[v]});
  }
  return points;
}

double Turn(const Point2& a, const Point2& b, const Point2& c) {
  return (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
}

// Cuts a face of five corners or more into ears: a corner that turns left (one on a straight
// line would make a triangle without area), whose triangle with its neighbours holds no corner
// of the face. Only the corners that do not turn left can lie in such a triangle.
class EarCutter {
 public:
  EarCutter(std::span<const Vec3<float>> corners, uint32_t first, std::vector<uint32_t>& out)
      : points_(Projected(corners)), done_(corners.size()), first_(first), out_(out) {
    size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!(Turn(points_[(i + n - 1) % n], points_[i], points_[(i + 1) % n]) > 0))
        notLeft_.push_back(uint32_t(i));
    }
  }

  void Cut() {
    uint32_t n = uint32_t(points_.size()), left = n, before = n - 1, next = 0;
    while (left > 3) {
      uint32_t ear = next;
      int wraps = 0;
      bool found = false;
      for (;; before = ear, ear = next) {
        next = After(ear);
        if (next < ear && ++wraps == 2) break;
        if ((found = IsEar(before, ear, next))) break;
      }
      if (!found) break;
      Emit(before, ear, next);
      done_[ear] = true;
      --left;
    }
    std::vector<uint32_t> rest;
    for (uint32_t i = 0; i < n; ++i) {
      if (!done_[i]) rest.push_back(i);
    }
    for (size_t i = 1; i + 1 < rest.size(); ++i) Emit(rest[0], rest[i], rest[i + 1]);
  }

 private:
  uint32_t After(uint32_t i) const {
    do {
      i = (i + 1) % uint32_t(points_.size());
    } while (done_[i]);
    return i;
  }

  bool IsEar(uint32_t before, uint32_t ear, uint32_t next) const {
    const Point2 &a = points_[before], &b = points_[ear], &c = points_[next];
    if (!(Turn(a, b, c) > 0)) return false;
    for (uint32_t k : notLeft_) {
      const Point2& p = points_[k];
      if (p == a || p == b || p == c) continue;
      if (Turn(a, b, p) > 0 && Turn(b, c, p) > 0 && Turn(c, a, p) > 0) return false;
    }
    return true;
  }

  // A triangle that would begin at the corner the one before it began at begins at its last
  // corner instead, which keeps the corners' order the importer has always given.
  void Emit(uint32_t a, uint32_t b, uint32_t c) {
    std::array<uint32_t, 3> t = {a, b, c};
    if (a == lastFirst_) t = {c, a, b};
    lastFirst_ = t[0];
    for (uint32_t k : t) out_.push_back(first_ + k);
  }

  std::vector<Point2> points_;
  std::vector<bool> done_;
  std::vector<uint32_t> notLeft_;
  uint32_t first_;
  std::vector<uint32_t>& out_;
  uint32_t lastFirst_ = UINT32_MAX;
};

}  // namespace

void SplitFace(std::span<const Vec3<float>> corners, uint32_t first,
               std::vector<uint32_t>& triangles) {
  if (corners.size() == 3) {
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
  } else if (corners.size() == 4) {
    uint32_t s = ReflexCorner(corners);
    for (uint32_t k : {s, s + 1, s + 2, s, s + 2, s + 3}) triangles.push_back(first + k % 4);
  } else {
    EarCutter(corners, first, triangles).Cut();
  }
}

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// Pairs of triangles back into quadrilaterals: a quadrilateral packet draws two triangles for
// the vertices and the size of about one and a half.
#include <array>
#include <cmath>
#include <unordered_map>

#include "tmdtool/import/passes.h"

namespace tamrosk2::tmdtool::import {
namespace {

// The two triangles' planes may differ by this angle (about 1 degree) and still count as one:
// rounding to whole coordinates tilts the halves of a flat face a little.
constexpr double kPlanarCosine = 0.99985;

struct V {
  double x, y, z;
};

V Minus(const Int3& a, const Int3& b) {
  return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}
V Cross(const V& a, const V& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

uint64_t EdgeKey(uint32_t from, uint32_t to) { return uint64_t(from) << 32 | to; }

// True when the corners o, x, q, y, in this order round the edge, make a flat convex
// quadrilateral turning the way its first triangle (o, x, y) does.
bool FlatAndConvex(const TargetModel& model, const Corner& o, const Corner& x, const Corner& y,
                   const Corner& q) {
  const Int3 &po = model.positions[o.position], &px = model.positions[x.position],
             &py = model.positions[y.position], &pq = model.positions[q.position];
  V n1 = Cross(Minus(px, po), Minus(py, po));
  V n2 = Cross(Minus(pq, px), Minus(py, px));
  double l1 = Dot(n1, n1), l2 = Dot(n2, n2);
  if (l1 == 0 || l2 == 0) return false;
  if (Dot(n1, n2) < kPlanarCosine * std::sqrt(l1) * std::sqrt(l2)) return false;
  const Int3* ring[4] = {&po, &px, &pq, &py};
  for (int k = 0; k < 4; ++k) {
    V a = Minus(*ring[(k + 1) % 4], *ring[k]);
    V b = Minus(*ring[(k + 2) % 4], *ring[(k + 1) % 4]);
    if (Dot(Cross(a, b), n1) <= 0) return false;
  }
  return true;
}

}  // namespace

void MergeQuadrilaterals(TargetModel& model) {
  std::vector<Primitive>& primitives = model.primitives;
  std::vector<uint8_t> taken(primitives.size(), 0);
  std::unordered_map<uint64_t, uint32_t> edges;
  std::vector<Primitive> out;
  out.reserve(primitives.size());
  size_t begin = 0;
  while (begin < primitives.size()) {
    // One group at a time: its primitives lie together.
    size_t end = begin;
    while (end < primitives.size() && primitives[end].group == primitives[begin].group) ++end;
    edges.clear();
    for (size_t i = begin; i < end; ++i) {
      if (primitives[i].shape != Shape::kTriangle) continue;
      const auto& c = primitives[i].corners;
      for (int k = 0; k < 3; ++k) {
        edges.try_emplace(EdgeKey(c[k].position, c[(k + 1) % 3].position), uint32_t(i));
      }
    }
    for (size_t i = begin; i < end; ++i) {
      if (taken[i]) continue;
      Primitive& first = primitives[i];
      taken[i] = 1;
      if (first.shape == Shape::kTriangle) {
        // Of the neighbours that fit, the next triangle first: a polygon that was cut into
        // triangles gives them one after another.
        int best = -1;
        uint32_t bestPartner = 0;
        std::array<Corner, 4> bestCorners;
        for (int k = 0; k < 3; ++k) {
          const Corner &o = first.corners[k], &x = first.corners[(k + 1) % 3],
                       &y = first.corners[(k + 2) % 3];
          // The neighbour runs the shared edge the other way, from y to x.
          auto found = edges.find(EdgeKey(y.position, x.position));
          if (found == edges.end()) continue;
          uint32_t j = found->second;
          const Primitive& second = primitives[j];
          if (taken[j] || second.surface != first.surface) continue;
          int m = 0;
          while (m < 3 && second.corners[m].position != y.position) ++m;
          if (m == 3 || second.corners[(m + 1) % 3].position != x.position) continue;
          const Corner& q = second.corners[(m + 2) % 3];
          if (!(second.corners[m] == y) || !(second.corners[(m + 1) % 3] == x)) continue;
          if (!FlatAndConvex(model, o, x, y, q)) continue;
          if (best < 0 || (j == i + 1 && bestPartner != i + 1)) {
            best = k;
            bestPartner = j;
            bestCorners = {o, x, y, q};
          }
        }
        if (best >= 0) {
          taken[bestPartner] = 1;
          first.shape = Shape::kQuadrilateral;
          first.corners = bestCorners;
        }
      }
      out.push_back(first);
    }
    begin = end;
  }
  primitives = std::move(out);
}

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// Pairs of triangles back into quadrilaterals: a quadrilateral packet draws two triangles for
// the vertices and the size of about one and a half.
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "tmdtool/import/passes.h"
#include "tmdtool/util/geometry.h"

namespace tamrosk2::tmdtool::import {
namespace {

// The two triangles' planes may differ by this angle (about 1 degree) and still count as one:
// rounding to whole coordinates tilts the halves of a flat face a little.
constexpr double kPlanarCosine = 0.99985;

Vec3<double> Minus(const Int3& a, const Int3& b) { return Cast<double>(a) - Cast<double>(b); }

uint64_t EdgeKey(uint32_t from, uint32_t to) { return uint64_t(from) << 32 | to; }

// True when the corners o, x, q, y, in this order round the edge, make a flat convex
// quadrilateral turning the way its first triangle (o, x, y) does.
bool FlatAndConvex(const TargetModel& model, const Corner& o, const Corner& x, const Corner& y,
                   const Corner& q) {
  const Int3 &po = model.positions[o.position], &px = model.positions[x.position],
             &py = model.positions[y.position], &pq = model.positions[q.position];
  Vec3<double> n1 = Cross(Minus(px, po), Minus(py, po));
  Vec3<double> n2 = Cross(Minus(pq, px), Minus(py, px));
  double l1 = Dot(n1, n1), l2 = Dot(n2, n2);
  if (l1 == 0 || l2 == 0) return false;
  if (Dot(n1, n2) < kPlanarCosine * std::sqrt(l1) * std::sqrt(l2)) return false;
  const Int3* ring[4] = {&po, &px, &pq, &py};
  for (int k = 0; k < 4; ++k) {
    Vec3<double> a = Minus(*ring[(k + 1) % 4], *ring[k]);
    Vec3<double> b = Minus(*ring[(k + 2) % 4], *ring[(k + 1) % 4]);
    if (Dot(Cross(a, b), n1) <= 0) return false;
  }
  return true;
}

// Each directed edge of the group's triangles, to the first triangle that has it.
using EdgeMap = std::unordered_map<uint64_t, uint32_t>;

void MapEdges(const std::vector<Primitive>& primitives, size_t begin, size_t end, EdgeMap& edges) {
  edges.clear();
  for (size_t i = begin; i < end; ++i) {
    if (primitives[i].shape != Shape::kTriangle) continue;
    const auto& c = primitives[i].corners;
    for (int k = 0; k < 3; ++k) {
      edges.try_emplace(EdgeKey(c[k].position, c[(k + 1) % 3].position), uint32_t(i));
    }
  }
}

// The triangle that joins another into a quadrilateral, and the quadrilateral's corners.
struct Partner {
  uint32_t index = 0;
  std::array<Corner, 4> corners{};
};

// The neighbour across the edge of `first` from its corner k + 1 to k + 2, when it is not taken,
// has the surface and equal corners on the edge, and makes a flat convex quadrilateral with
// `first`; else nullopt.
std::optional<Partner> PartnerAcross(const TargetModel& model, const EdgeMap& edges,
                                     const std::vector<uint8_t>& taken, const Primitive& first,
                                     int k) {
  const Corner &o = first.corners[k], &x = first.corners[(k + 1) % 3],
               &y = first.corners[(k + 2) % 3];
  // The neighbour runs the shared edge the other way, from y to x.
  auto found = edges.find(EdgeKey(y.position, x.position));
  if (found == edges.end()) return std::nullopt;
  uint32_t j = found->second;
  const Primitive& second = model.primitives[j];
  if (taken[j] || second.surface != first.surface) return std::nullopt;
  int m = 0;
  while (m < 3 && second.corners[m].position != y.position) ++m;
  if (m == 3 || second.corners[(m + 1) % 3].position != x.position) return std::nullopt;
  const Corner& q = second.corners[(m + 2) % 3];
  if (!(second.corners[m] == y) || !(second.corners[(m + 1) % 3] == x)) return std::nullopt;
  if (!FlatAndConvex(model, o, x, y, q)) return std::nullopt;
  return Partner{j, {o, x, y, q}};
}

// Of the neighbours of triangle `i` that fit, the next triangle first: a polygon that was cut
// into triangles gives them one after another. Nullopt when none fits.
std::optional<Partner> ChoosePartner(const TargetModel& model, const EdgeMap& edges,
                                     const std::vector<uint8_t>& taken, uint32_t i) {
  std::optional<Partner> best;
  for (int k = 0; k < 3; ++k) {
    std::optional<Partner> partner = PartnerAcross(model, edges, taken, model.primitives[i], k);
    if (partner && (!best || (partner->index == i + 1 && best->index != i + 1))) best = partner;
  }
  return best;
}

}  // namespace

void MergeQuadrilaterals(TargetModel& model) {
  std::vector<Primitive>& primitives = model.primitives;
  std::vector<uint8_t> taken(primitives.size(), 0);
  EdgeMap edges;
  std::vector<Primitive> out;
  out.reserve(primitives.size());
  size_t begin = 0;
  while (begin < primitives.size()) {
    // One group at a time: its primitives lie together.
    size_t end = begin;
    while (end < primitives.size() && primitives[end].group == primitives[begin].group) ++end;
    MapEdges(primitives, begin, end, edges);
    for (size_t i = begin; i < end; ++i) {
      if (taken[i]) continue;
      taken[i] = 1;
      Primitive& first = primitives[i];
      if (first.shape == Shape::kTriangle) {
        if (std::optional<Partner> partner = ChoosePartner(model, edges, taken, uint32_t(i))) {
          taken[partner->index] = 1;
          first.shape = Shape::kQuadrilateral;
          first.corners = partner->corners;
        }
      }
      out.push_back(first);
    }
    begin = end;
  }
  primitives = std::move(out);
}

}  // namespace tamrosk2::tmdtool::import

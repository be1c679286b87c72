// SPDX-License-Identifier: GPL-3.0-or-later
// RSD sets: one TMD object each, with vertex and normal indices of 16 bits.
#include <limits>

#include "tmdtool/import/passes.h"
#include "tmdtool/import/rsd_lines.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Cuts a model's primitives, in their order, into sets whose vertex and normal lists stay within
// 16-bit indices. Run opens a new set when the current one lacks room or, on request, when the
// top-level group changes; Add then copies the primitive with its indices renumbered for that set.
// The maps from model index to set index are shared by all sets, so Start must clear them before a
// set takes its first primitive. Entries that no primitive uses reach no set.
constexpr size_t kMaxEntries = 65536;  // a packet's indices have 16 bits
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

class Splitter {
 public:
  Splitter(const TargetModel& model, bool byTopLevel)
      : model_(model),
        byTopLevel_(byTopLevel),
        positionMap_(model.positions.size(), kNone),
        normalMap_(model.normals.size(), kNone),
        groupMap_(model.groups.size(), kNone) {}

  std::vector<RsdSet> Run() {
    uint32_t topLevel = kNone;
    for (const Primitive& primitive : model_.primitives) {
      uint32_t primitiveTop = model_.groups[primitive.group].topLevel;
      bool newTop = byTopLevel_ && primitiveTop != topLevel;
      // The order of the tests matters: Fits reads sets_.back(), which needs a set to exist. A new
      // set is not tested again, as one primitive adds at most four entries to each list.
      if (sets_.empty() || newTop || !Fits(primitive)) Start();
      topLevel = primitiveTop;
      Add(primitive);
    }
    return std::move(sets_);
  }

 private:
  int Count(const Primitive& p) const { return p.shape == Shape::kQuadrilateral ? 4 : 3; }

  bool Fits(const Primitive& p) {
    size_t positions = sets_.back().vertices.size(), normals = sets_.back().normals.size();
    bool lit = p.shape != Shape::kLine && model_.surfaces[p.surface].lit;
    // Counts an upper bound: an entry new to the set that two corners share counts twice. A set
    // may therefore close a little early, but never exceeds the limit.
    for (int k = 0; k < Count(p); ++k) {
      positions += positionMap_[p.corners[k].position] == kNone;
      if (lit) normals += normalMap_[p.corners[k].normal] == kNone;
    }
    return positions <= kMaxEntries && normals <= kMaxEntries;
  }

  void Start() {
    // Only the entries the last set used are reset, so a new set costs what the old one touched,
    // not the size of the model.
    for (uint32_t i : touchedPositions_) positionMap_[i] = kNone;
    for (uint32_t i : touchedNormals_) normalMap_[i] = kNone;
    for (uint32_t i : touchedGroups_) groupMap_[i] = kNone;
    touchedPositions_.clear();
    touchedNormals_.clear();
    touchedGroups_.clear();
    sets_.emplace_back();
  }

  static uint32_t Map(std::vector<uint32_t>& map, std::vector<uint32_t>& touched, uint32_t id,
                      std::vector<VectorEntry>& list, const Int3& value) {
    // The first use of an entry appends it to the set's list and a later use finds its number, so
    // the lists are in order of first use, without repeats of an index.
    if (map[id] == kNone) {
      map[id] = static_cast<uint32_t>(list.size());
      touched.push_back(id);
      list.push_back({value.x, value.y, value.z});
    }
    return map[id];
  }

  void Add(Primitive p) {
    RsdSet& set = sets_.back();
    bool lines = p.shape == Shape::kLine;
    // A line uses two corners and no normal; the rest of its corners repeat its first.
    for (int k = 0; k < (lines ? 2 : Count(p)); ++k) {
      Corner& c = p.corners[k];
      c.position = Map(positionMap_, touchedPositions_, c.position, set.vertices,
                       model_.positions[c.position]);
      if (!lines && model_.surfaces[p.surface].lit) {
        c.normal =
            Map(normalMap_, touchedNormals_, c.normal, set.normals, model_.normals[c.normal]);
      } else {
        c.normal = 0;
      }
    }
    // Copied after the renumbering, so that the spare corners hold indices of this set and not of
    // the model.
    if (lines) p.corners[2] = p.corners[3] = p.corners[0];
    if (p.shape == Shape::kTriangle) p.corners[3] = p.corners[0];
    // The groups' primitives follow each other, so counting them lists them in order.
    if (groupMap_[p.group] == kNone) {
      groupMap_[p.group] = static_cast<uint32_t>(set.groups.size());
      touchedGroups_.push_back(p.group);
      set.groups.push_back(0);
      set.groupNames.push_back(model_.groups[p.group].name);
    }
    ++set.groups[groupMap_[p.group]];
    const Surface& surface = model_.surfaces[p.surface];
    // Must come before the polygon is appended: the list's size is then this polygon's own index.
    // Comparing the renumbered normals gives the same shading, since within a set different
    // normals keep different numbers.
    set.materials.push_back(MaterialLine(p, surface, static_cast<int32_t>(set.polygons.size())));
    set.polygons.push_back(PolygonLine(p));
  }

  const TargetModel& model_;
  bool byTopLevel_;
  std::vector<uint32_t> positionMap_, normalMap_, groupMap_;
  std::vector<uint32_t> touchedPositions_, touchedNormals_, touchedGroups_;
  std::vector<RsdSet> sets_;
};

}  // namespace

std::vector<RsdSet> SplitSets(const TargetModel& model, bool byTopLevel) {
  return Splitter(model, byTopLevel).Run();
}

}  // namespace tamrosk2::tmdtool::import

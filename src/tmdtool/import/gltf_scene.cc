// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/gltf_scene.h"

#include <optional>
#include <utility>

#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

std::string Node(int index) { return "node " + std::to_string(index); }

// Depth-first walk on a stack of its own. The states and totals last from one Walk to the next, so
// a subtree that several nodes or roots share is walked once and its totals are added again for
// each use.
class Walker {
 public:
  Walker(const tinygltf::Model& model, const AccessorReader& accessors, const std::string& path,
         SceneGraph& graph)
      : model_(model),
        accessors_(accessors),
        path_(path),
        graph_(graph),
        state_(model.nodes.size(), kUnseen),
        below_(model.nodes.size()),
        meshes_(model.meshes.size()) {}

  // Walks the nodes below `root` (itself included) that no earlier walk took; returns what
  // they make.
  const SceneTotals& Walk(int root) {
    CheckNode(root, "the scene");
    if (state_[size_t(root)] == kUnseen) {
      std::vector<std::pair<int, size_t>> path = {{root, 0}};  // nodes and their next child
      state_[size_t(root)] = kOnPath;
      while (!path.empty()) {
        // A copy, not a reference: push_back below may move the stack's entries. For the same
        // reason the parent's next child is advanced before anything is pushed.
        auto [node, next] = path.back();
        const std::vector<int>& children = model_.nodes[size_t(node)].children;
        // All children are done here, since a child is pushed and finished before its parent moves
        // on. A childless node comes here at once, 0 being its child count.
        if (next == children.size()) {
          Finish(node);
          path.pop_back();
          continue;
        }
        ++path.back().second;
        int child = children[next];
        CheckNode(child, Node(node));
        // A child on the path is an ancestor of this node or the node itself. A child that is
        // kDone is no cycle, only shared, and needs no second walk: Finish reads its totals from
        // below_.
        if (state_[size_t(child)] == kOnPath) {
          Fault("the nodes form a cycle through " + Node(child));
        }
        if (state_[size_t(child)] == kUnseen) {
          state_[size_t(child)] = kOnPath;
          path.push_back({child, 0});
        }
      }
    }
    // below_ keeps its size, so the reference stays good through later walks. A root listed twice
    // gets the same totals again, and WalkScene adds them twice.
    return below_[size_t(root)];
  }

 private:
  enum State : uint8_t { kUnseen, kOnPath, kDone };

  [[noreturn]] void Fault(const std::string& sentence) const {
    throw Failure{kExitFailedCheck, path_ + ": " + sentence};
  }

  // Has to run before a node number is used as an index: a negative one cast to size_t would lie
  // far outside the list.
  void CheckNode(int node, const std::string& user) const {
    if (node < 0 || size_t(node) >= model_.nodes.size()) {
      Fault(user + " names " + Node(node) + ", which the file does not have");
    }
  }

  // Every child is done: the node's totals are its mesh's and theirs, each child counted as
  // often as the node names it.
  void Finish(int node) {
    const tinygltf::Node& entry = model_.nodes[size_t(node)];
    // This is a copy, so adding the children leaves the cached totals of the mesh as they were. A
    // node with a mesh of 2 triangles that names a child of 5 triangles twice makes 2 + 5 + 5 =
    // 12, in 3 node instances if that child has no children.
    SceneTotals totals = MeshTotals(entry.mesh, node);
    totals.nodeInstances = 1;
    for (int child : entry.children) totals.Add(below_[size_t(child)]);
    below_[size_t(node)] = totals;
    state_[size_t(node)] = kDone;
    graph_.finishOrder.push_back(node);
  }

  SceneTotals MeshTotals(int mesh, int node) {
    // -1 is tinygltf's value for a node without a mesh; any other negative number is refused
    // below.
    if (mesh == -1) return {};
    if (mesh < 0 || size_t(mesh) >= model_.meshes.size()) {
      Fault(Node(node) + " names mesh " + std::to_string(mesh) + ", which the file does not have");
    }
    // Filled by the first node that names the mesh and reused by the others, so its accessors are
    // looked up once.
    std::optional<SceneTotals>& totals = meshes_[size_t(mesh)];
    if (!totals) {
      totals.emplace();
      for (const tinygltf::Primitive& primitive : model_.meshes[size_t(mesh)].primitives) {
        auto position = primitive.attributes.find("POSITION");
        if (position != primitive.attributes.end()) {
          // The whole accessor counts for each primitive that uses it: two primitives sharing 100
          // positions count 200 vertices.
          totals->vertices =
              SaturatingAdd(totals->vertices, accessors_.Count(position->second, kPositionUse));
        }
        PrimitiveCounts counts = CountsOf(primitive.mode, FaceSourceCount(primitive, accessors_));
        totals->triangles = SaturatingAdd(totals->triangles, counts.triangles);
        totals->lines = SaturatingAdd(totals->lines, counts.lines);
      }
    }
    return *totals;
  }

  // The references must outlive the walker. Of the graph it writes only finishOrder; WalkScene
  // fills in the roots and totals.
  const tinygltf::Model& model_;
  const AccessorReader& accessors_;
  const std::string& path_;
  SceneGraph& graph_;
  std::vector<State> state_;
  std::vector<SceneTotals> below_;                  // what each done node makes, itself included
  std::vector<std::optional<SceneTotals>> meshes_;  // what an instance of each mesh makes
};

// Runs once all counts are complete. The order decides which limit is reported when a scene
// exceeds several.
void HoldToLimits(const SceneTotals& totals, const std::string& path, const ReadLimits& limits) {
  RefuseAboveLimit(path, totals.triangles, "triangles", limits);
  RefuseAboveLimit(path, totals.lines, "lines", limits);
  RefuseAboveLimit(path, totals.nodeInstances, "node instances", limits);
  // A triangle of its own has 3 vertices: a vertex list any longer is left unused.
  RefuseAboveLimit(path, totals.vertices, "vertices", limits, 3);
}

}  // namespace

// Saturating matters here: a sum that wrapped past 2^64 could come out small and pass the limits.
void SceneTotals::Add(const SceneTotals& other) {
  triangles = SaturatingAdd(triangles, other.triangles);
  lines = SaturatingAdd(lines, other.lines);
  vertices = SaturatingAdd(vertices, other.vertices);
  nodeInstances = SaturatingAdd(nodeInstances, other.nodeInstances);
}

// Divisions drop an incomplete last face: 7 indices of a triangle list make 2 triangles. The
// comparisons keep the unsigned subtractions from wrapping: a strip of 1 index would otherwise
// count 2^64 - 1 triangles.
PrimitiveCounts CountsOf(int mode, uint64_t count) {
  switch (mode) {
    case TINYGLTF_MODE_POINTS:
      return {0, 0, count};
    case TINYGLTF_MODE_LINE:
      return {0, count / 2, 0};
    case TINYGLTF_MODE_LINE_LOOP:
      // The closing line makes one more than a strip has: 4 indices give 4 lines here and 3 in a
      // strip.
      return {0, count >= 2 ? count : 0, 0};
    case TINYGLTF_MODE_LINE_STRIP:
      return {0, count >= 2 ? count - 1 : 0, 0};
    case TINYGLTF_MODE_TRIANGLES:
      return {count / 3, 0, 0};
    case TINYGLTF_MODE_TRIANGLE_STRIP:
    case TINYGLTF_MODE_TRIANGLE_FAN:
      return {count >= 3 ? count - 2 : 0, 0, 0};
    default:
      return {};
  }
}

uint64_t FaceSourceCount(const tinygltf::Primitive& primitive, const AccessorReader& accessors) {
  if (primitive.indices != -1) return accessors.Count(primitive.indices, kIndicesUse);
  auto position = primitive.attributes.find("POSITION");
  if (position == primitive.attributes.end()) return 0;
  return accessors.Count(position->second, kPositionUse);
}

SceneGraph WalkScene(const tinygltf::Model& model, const AccessorReader& accessors,
                     const std::string& path, const ReadLimits& limits) {
  SceneGraph graph;
  if (model.scenes.empty()) return graph;
  // Without a "scene", the first one, as the model library read such files.
  int scene = model.defaultScene == -1 ? 0 : model.defaultScene;
  if (scene < 0 || size_t(scene) >= model.scenes.size()) {
    throw Failure{kExitFailedCheck, path + ": its scene " + std::to_string(scene) +
                                        " is not among its " + std::to_string(model.scenes.size())};
  }
  graph.roots = model.scenes[size_t(scene)].nodes;
  Walker walker(model, accessors, path, graph);
  // The walk takes time by the nodes and child entries in the file, not by the instances they
  // multiply into, so checking the limits only afterwards costs little even for huge totals.
  for (int root : graph.roots) graph.totals.Add(walker.Walk(root));
  HoldToLimits(graph.totals, path, limits);
  return graph;
}

}  // namespace tamrosk2::tmdtool::import

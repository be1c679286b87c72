// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/reader_support.h"

#include <algorithm>
#include <cmath>

#include "platform/ascii_case.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {

std::string Extension(std::string_view path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  return platform::LowerAscii(path.substr(dot + 1));
}

std::string NodeName(std::string_view name, size_t index) {
  return name.empty() ? "node_" + std::to_string(index) : std::string(name);
}

std::string PointsNote(uint64_t points, std::string_view mesh) {
  return "left out: " + std::to_string(points) + " point" + (points == 1 ? "" : "s") +
         " of mesh \"" + std::string(mesh) + "\" (a TMD file has no points)";
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

void RefuseTooManyTriangles(const std::string& path, uint64_t triangles, const ReadLimits& limits) {
  if (triangles <= limits.maxTriangles) return;
  throw Failure{kExitFailedCheck, path + ": the scene would make " + std::to_string(triangles) +
                                      " triangles, more than the limit of " +
                                      std::to_string(limits.maxTriangles) + " (--max-triangles)"};
}

Colour ClampedColour(float r, float g, float b, const std::string& path) {
  if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) {
    throw Failure{kExitFailedCheck, path + ": a colour is not a finite number"};
  }
  return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f)};
}

void RefuseNonFiniteCorners(const SourceModel& model, const std::string& path) {
  auto finite = [](const Vec3<float>& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  };
  for (const SourceGroup& group : model.groups) {
    for (const SourceMesh& mesh : group.meshes) {
      for (const std::vector<uint32_t>* list : {&mesh.triangles, &mesh.lines}) {
        for (uint32_t index : *list) {
          if (finite(mesh.positions[index])) continue;
          throw Failure{kExitFailedCheck, path + ": mesh \"" + mesh.name +
                                              "\" has a coordinate that is not a finite number"};
        }
      }
    }
  }
}

}  // namespace tamrosk2::tmdtool::import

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
  // A dot before the last slash belongs to a folder, so "v1.2/ship" has no extension; slashes of
  // both kinds count.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  return platform::LowerAscii(path.substr(dot + 1));
}

std::string NameOr(std::string_view name, std::string unnamed) {
  return name.empty() ? unnamed : std::string(name);
}

std::string NodeName(std::string_view name, size_t index) {
  return NameOr(name, "node_" + std::to_string(index));
}

std::string PointsNote(uint64_t points, std::string_view mesh) {
  return "left out: " + std::to_string(points) + " point" + (points == 1 ? "" : "s") +
         " of mesh \"" + std::string(mesh) + "\" (a TMD file has no points)";
}

void NotReadable(const std::string& path, std::string_view why) {
  // A reader's reason may quote bytes of a damaged file: a line feed among them would make the
  // one message two lines, a carriage return or an escape would garble the terminal.
  std::string reason;
  for (char c : why) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the test below;
    // unsigned, it passes, so UTF-8 text in a reason stays as it is.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      reason += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    // The high four bits pick the first digit and the low four the second: a line feed, byte 10,
    // becomes \x0a.
    reason += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
  }
  throw Failure{kExitFailedCheck, path + ": not a model file that can be read (" + reason + ")"};
}

void NotReadable(const std::string& path) {
  throw Failure{kExitFailedCheck, path + ": not a model file that can be read"};
}

void RefuseVertexNotHeld(const std::string& path, std::string_view mesh) {
  throw Failure{kExitFailedCheck,
                path + ": mesh \"" + std::string(mesh) + "\" names a vertex it does not have"};
}

// UINT64_MAX - b cannot wrap, while a + b could, and a wrapped sum would be a small count that
// passes the limit.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

void RefuseAboveLimit(const std::string& path, uint64_t count, std::string_view what,
                      const ReadLimits& limits, uint64_t perTriangle) {
  uint64_t limit = limits.maxTriangles;
  // Dividing first shows whether the product would overflow, which is why perTriangle must not be
  // 0. A limit of 10000000 with 3 for each triangle allows 30000000, and a count of just that many
  // passes.
  uint64_t most = limit > UINT64_MAX / perTriangle ? UINT64_MAX : perTriangle * limit;
  if (count <= most) return;
  std::string theLimit = "the limit of " + std::to_string(limit);
  if (perTriangle != 1)
    theLimit = std::to_string(perTriangle) + " for each triangle of " + theLimit;
  throw Failure{kExitFailedCheck, path + ": the scene would make " + std::to_string(count) + " " +
                                      std::string(what) + ", more than " + theLimit +
                                      " (--max-triangles)"};
}

Colour ClampedColour(float r, float g, float b, const std::string& path) {
  // Checked before clamping, which would quietly turn an infinity into 0 or 1 and let a NaN
  // through.
  if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) {
    throw Failure{kExitFailedCheck, path + ": a colour is not a finite number"};
  }
  return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f)};
}

Colour SrgbOfLinear(const Colour& linear) {
  auto srgb = [](float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // The sRGB curve is a straight line near black and a power above it: 0.5 comes out as about
    // 0.735.
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1 / 2.4f) - 0.055f;
  };
  return {srgb(linear.r), srgb(linear.g), srgb(linear.b)};
}

void RefuseNonFiniteCorners(const SourceMesh& mesh, const std::string& path) {
  auto finite = [](const Vec3<float>& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  };
  // Goes by the corners, not the positions, so a non-finite position that no triangle or line uses
  // is let pass. The indices are not checked here: each must already lie within mesh.positions.
  for (const std::vector<uint32_t>* list : {&mesh.triangles, &mesh.lines}) {
    for (uint32_t index : *list) {
      if (finite(mesh.positions[index])) continue;
      throw Failure{kExitFailedCheck, path + ": mesh \"" + mesh.name +
                                          "\" has a coordinate that is not a finite number"};
    }
  }
}

void RefuseNonFiniteCorners(const SourceModel& model, const std::string& path) {
  for (const SourceGroup& group : model.groups) {
    for (const SourceMesh& mesh : group.meshes) RefuseNonFiniteCorners(mesh, path);
  }
}

}  // namespace tamrosk2::tmdtool::import

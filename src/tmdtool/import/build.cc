// SPDX-License-Identifier: GPL-3.0-or-later
// The target's space: scale, coordinates, normals, winding, texture coordinates and colours.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "tmdtool/import/passes.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/geometry.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Turns a SourceModel into the integer form of a TargetModel. ChooseScale settles one factor for
// the whole model; BuildTarget then hands it to a Builder, which walks groups, meshes and faces in
// order. A mesh first gets its surface, since that decides whether its corners need normals,
// texels or colours. Positions and normals go through shared tables, so equal rounded values have
// one number across all meshes. Input that the target cannot hold ends the run with a Failure that
// names the mesh or the limit.
constexpr double kInt16Max = 32767;
// Texture coordinates this close to a whole repeat count as on it: a cube face mapped to
// [1, 2] in single precision may come as 0.9999999 to 2.0000002.
constexpr double kRepeatSlack = 1e-4;

// Goes through the index lists, not the position arrays, so a vertex that no triangle or line uses
// cannot shrink the model. Gives 0 when nothing is indexed; an infinite coordinate comes out as
// infinity, which ChooseScale refuses.
double MaxAbsCoordinate(const SourceModel& model) {
  double largest = 0;
  for (const SourceGroup& group : model.groups) {
    for (const SourceMesh& mesh : group.meshes) {
      for (const std::vector<uint32_t>* list : {&mesh.triangles, &mesh.lines}) {
        for (uint32_t index : *list) {
          const Vec3<float>& p = mesh.positions[index];
          largest = std::max(
              {largest, std::fabs(double(p.x)), std::fabs(double(p.y)), std::fabs(double(p.z))});
        }
      }
    }
  }
  return largest;
}

// The largest scale that keeps every coordinate within the signed 16-bit range, rounded down
// to the six digits that messages show.
double FittingScale(double largest) {
  // Guards the division and the logarithm below, which have no finite value for 0.
  if (!(largest > 0)) return 1;
  double scale = kInt16Max / largest;
  // The place of the sixth significant digit. For a largest coordinate of 3 the scale is
  // 10922.33..., its logarithm floors to 4, the unit is 0.1 and the result 10922.3. Rounding to
  // nearest instead could show a scale that no longer fits.
  double unit = std::pow(10.0, std::floor(std::log10(scale)) - 5);
  return std::floor(scale / unit) * unit;
}

// Rounds to the nearest integer; the caller has checked the range.
int16_t Coordinate(double value) { return static_cast<int16_t>(std::lround(value)); }

// Clamped after rounding, so a colour above 1 or below 0 saturates at 255 or 0 and does not wrap.
uint8_t Byte(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), long(0), long(255)));
}

// `unit` is the byte that a component of 1 becomes: 255 for plain colours, 128 over a texture.
Rgb ToRgb(const Colour& c, double unit) {
  return {Byte(c.r * unit), Byte(c.g * unit), Byte(c.b * unit)};
}

// The casts to uint16_t keep the sign of a negative component from spilling into its neighbours:
// {-1, 2, 0} gives 0x2FFFF. The three fields do not overlap, so different vectors have different
// keys and the maps need no further comparison.
uint64_t Key(const Int3& v) {
  return uint64_t(uint16_t(v.x)) | uint64_t(uint16_t(v.y)) << 16 | uint64_t(uint16_t(v.z)) << 32;
}

// Good for one Build call, which moves the target out. The source, options and notes are held by
// reference and must outlive it.
class Builder {
 public:
  Builder(const SourceModel& source, double scale, std::vector<TargetTexture> textures,
          const ImportOptions& options, std::vector<std::string>& notes)
      : source_(source), scale_(scale), options_(options), notes_(notes) {
    target_.scale = scale;
    target_.textures = std::move(textures);
    target_.topLevelNames = source.topLevelNames;
  }

  TargetModel Build() {
    size_t corners = 0;
    for (const SourceGroup& group : source_.groups) {
      for (const SourceMesh& mesh : group.meshes) corners += mesh.triangles.size();
    }
    // Estimates to save rehashing; only the primitive count is exact, and only for triangles. A
    // wrong guess costs time, not correctness.
    positionIds_.reserve(corners / 2);
    normalIds_.reserve(corners / 4);
    target_.primitives.reserve(corners / 3);
    for (const SourceGroup& group : source_.groups) {
      // Taken before the push, so it is the index the new group will have. A group without meshes
      // is kept too.
      uint32_t groupIndex = static_cast<uint32_t>(target_.groups.size());
      target_.groups.push_back({GroupName(group.name, groupIndex), group.topLevel});
      for (const SourceMesh& mesh : group.meshes) Mesh(mesh, groupIndex);
    }
    if (litTexturedColours_) {
      notes_.push_back(
          "left out: the vertex colours of lit textured faces (their packets carry no colour)");
    }
    // The notes are complete by now, since the flag above is set while the meshes are built.
    return std::move(target_);
  }

 private:
  // Blanks, tabs and '#' would end the name in a GRP file, and a line holds 511 characters.
  static std::string GroupName(const std::string& name, uint32_t index) {
    // The cut is at 64 bytes and comes first; each replacement keeps the length. Equal names are
    // not made distinct, and only an empty one takes its index, as in "group_2".
    std::string out = name.substr(0, 64);
    for (char& c : out) {
      if (c == ' ' || c == '\t' || c == '#' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return out.empty() ? "group_" + std::to_string(index) : out;
  }

  // One surface for each pair of material and presence of vertex colours, made when first met. A
  // material used by one mesh with colours and one without therefore has two surfaces.
  uint32_t SurfaceOf(const SourceMesh& mesh) {
    const SourceMaterial& material = source_.materials[mesh.material];
    bool colours = !mesh.colours.empty();
    auto key = std::pair(mesh.material, colours);
    auto found = surfaceIds_.find(key);
    if (found != surfaceIds_.end()) return found->second;
    Surface surface;
    surface.lit = !material.unlit && !options_.unlit;
    surface.doubleSided = material.doubleSided;
    surface.vertexColours = colours;
    // A texture counts only when its target image has data. This must be settled before the colour
    // below, whose unit depends on it.
    if (material.texture >= 0 && !target_.textures[size_t(material.texture)].tim.empty()) {
      surface.texture = material.texture;
    }
    // A texture's neutral colour is 128: the texel as it is.
    surface.colour = ToRgb(material.base, surface.texture >= 0 ? 128 : 255);
    uint32_t id = static_cast<uint32_t>(target_.surfaces.size());
    target_.surfaces.push_back(surface);
    surfaceIds_.emplace(key, id);
    return id;
  }

  // Scales in double and tests the rounded value, so 32767.4 passes as 32767 while 32767.5 fails,
  // and -32768 is allowed. ChooseScale does not test a scale it computes itself, and the caller
  // may pass another, so each corner is tested here before the narrowing to int16_t.
  uint32_t PositionId(const Vec3<float>& p, const SourceMesh& mesh) {
    Vec3<double> at = Cast<double>(HalfTurnAboutX(p)) * scale_;
    for (double c : {at.x, at.y, at.z}) {
      if (std::lround(c) > kInt16Max || std::lround(c) < -kInt16Max - 1) {
        throw Failure{kExitFailedCheck,
                      "mesh \"" + mesh.name + "\": a coordinate becomes " + FormatSixDigits(c) +
                          " at scale " + FormatSixDigits(scale_) +
                          ", outside -32768..32767; the largest scale that fits is " +
                          FormatSixDigits(FittingScale(MaxAbsCoordinate(source_)))};
      }
    }
    // Corners that round to the same integers share one position, even when they come from
    // different meshes.
    return Intern(positionIds_, target_.positions,
                  {Coordinate(at.x), Coordinate(at.y), Coordinate(at.z)});
  }

  // Expects a normal in the source's axes, of whatever length: (0, 0, 2) becomes a unit vector and
  // then 4096 along its axis. When Unit gives no direction, the zero normal is stored.
  uint32_t NormalId(const Vec3<double>& normal) {
    Int3 n = {0, 0, 0};
    if (std::optional<Vec3<double>> unit = Unit(normal)) {
      // Turned as the positions; 4096 is 1.
      Vec3<double> fixed = HalfTurnAboutX(*unit) * 4096.0;
      n = {static_cast<int16_t>(std::lround(fixed.x)), static_cast<int16_t>(std::lround(fixed.y)),
           static_cast<int16_t>(std::lround(fixed.z))};
    }
    return Intern(normalIds_, target_.normals, n);
  }

  // The number of `value` in `list`, where it is added at the end when it is new.
  static uint32_t Intern(std::unordered_map<uint64_t, uint32_t>& ids, std::vector<Int3>& list,
                         const Int3& value) {
    // The candidate number is the list's size before the push, which is where a new value lands;
    // for a known value it is dropped. `ids` and `list` must be the same pair on every call, and
    // the list only grows, so numbers already given out stay valid.
    auto [it, fresh] = ids.try_emplace(Key(value), static_cast<uint32_t>(list.size()));
    if (fresh) list.push_back(value);
    return it->second;
  }

  // The texel coordinates of a face's corners: each axis moved by whole repeats into [0, 1]
  // (exact under repeat wrapping), then U = min(w - 1, floor(u * w)).
  void TexelCoordinates(const SourceMesh& mesh, uint64_t face, const std::array<uint32_t, 3>& idx,
                        int corners, const TargetTexture& texture, std::array<Corner, 4>& out) {
    // Both axes are handled alike and apart. The whole face moves by one repeat, found from its
    // lowest corner, so the differences between its corners are kept.
    for (int axis = 0; axis < 2; ++axis) {
      double values[3];
      double low = INFINITY, high = -INFINITY;
      for (int k = 0; k < corners; ++k) {
        const Vec2& uv = mesh.uvs[idx[k]];
        values[k] = axis == 0 ? uv.u : uv.v;
        // Tested before the minimum and maximum, where a NaN would simply lose every comparison
        // and pass unseen.
        if (!std::isfinite(values[k])) {
          throw Failure{kExitFailedCheck,
                        "mesh \"" + mesh.name + "\": a texture coordinate is not a finite number"};
        }
        low = std::min(low, values[k]);
        high = std::max(high, values[k]);
      }
      // For 0.9999999 to 2.0000002 the slack lifts the low end past 1, so the repeat is 1 and the
      // span 1.0000002 is accepted. Without it the repeat would be 0 and the face would be
      // refused.
      double repeat = std::floor(low + kRepeatSlack);
      if (high - repeat > 1 + kRepeatSlack && !options_.clampUv) {
        throw Failure{kExitFailedCheck,
                      "mesh \"" + mesh.name + "\": triangle " + std::to_string(face) +
                          " spans more than one repeat of its texture (" +
                          (axis == 0 ? "u" : "v, from the image's top row,") + " from " +
                          FormatSixDigits(low) + " to " + FormatSixDigits(high) +
                          "); --clamp-uv clamps such faces"};
      }
      // Only a face that spans too much loses its shift: 0.2 to 1.5 becomes 0.2 to 1, while 1.2 to
      // 1.8 still moves to 0.2 to 0.8.
      if (high - repeat > 1 + kRepeatSlack) repeat = 0;  // clamped as it is
      int size = axis == 0 ? texture.width : texture.height;
      for (int k = 0; k < corners; ++k) {
        double t = std::clamp(values[k] - repeat, 0.0, 1.0);
        // At t = 1 the product equals the size, one past the last texel: with 64 texels, 64
        // becomes 63. The result is stored in a byte, which holds the texels of sizes up to 256.
        int texel = std::min(size - 1, static_cast<int>(std::floor(t * size)));
        (axis == 0 ? out[k].u : out[k].v) = static_cast<uint8_t>(texel);
      }
    }
  }

  // The mesh's triangles and lines, in its surface.
  void Mesh(const SourceMesh& mesh, uint32_t group) {
    uint32_t surfaceId = SurfaceOf(mesh);
    // Taken after SurfaceOf, whose push may move the array. Nothing adds a surface while the mesh
    // is built, so this reference holds to the end.
    const Surface& surface = target_.surfaces[surfaceId];
    const TargetTexture* texture =
        surface.texture >= 0 ? &target_.textures[size_t(surface.texture)] : nullptr;
    if (texture != nullptr && mesh.uvs.empty()) {
      throw Failure{kExitFailedCheck,
                    "mesh \"" + mesh.name + "\" is textured but has no texture coordinates"};
    }
    // A template with what all faces share; Triangle and Line take it by value, so no corner data
    // carries over from one face to the next.
    Primitive primitive;
    primitive.surface = surfaceId;
    primitive.group = group;
    uint64_t triangles = mesh.triangles.size() / 3;
    // Lines alone do not raise the note, because they keep their vertex colours.
    if (triangles > 0 && surface.lit && texture != nullptr && surface.vertexColours) {
      litTexturedColours_ = true;
    }
    for (uint64_t f = 0; f < triangles; ++f) Triangle(mesh, f, texture, primitive);
    uint64_t lines = mesh.lines.size() / 2;
    for (uint64_t l = 0; l < lines; ++l) Line(mesh, l, primitive);
  }

  // Triangle `f` of the mesh into `primitive`, which has its surface and group.
  void Triangle(const SourceMesh& mesh, uint64_t f, const TargetTexture* texture,
                Primitive primitive) {
    // The order of steps matters: undo the mirroring, take the face normal, fill the corners, then
    // turn the winding, so that normals, colours and texels move along with their positions.
    std::array<uint32_t, 3> idx = {mesh.triangles[3 * f], mesh.triangles[3 * f + 1],
                                   mesh.triangles[3 * f + 2]};
    // Counter-clockwise seen from the front: a mirroring transform turned it round.
    if (mesh.mirrored) std::swap(idx[1], idx[2]);
    // Computed from the unscaled source positions in double, so the area test does not depend on
    // the chosen scale. NormalId later turns the normal into the target's axes.
    Vec3<double> face =
        FaceNormal(Cast<double>(mesh.positions[idx[0]]), Cast<double>(mesh.positions[idx[1]]),
                   Cast<double>(mesh.positions[idx[2]]));
    if (face == Vec3<double>{}) {
      throw Failure{kExitFailedCheck, "mesh \"" + mesh.name + "\": triangle " + std::to_string(f) +
                                          " has no area (its corners lie on one line)"};
    }
    const Surface& surface = target_.surfaces[primitive.surface];
    primitive.shape = Shape::kTriangle;
    // UINT32_MAX means not computed yet. The face normal enters the table only if a corner needs
    // it, and then serves all such corners.
    uint32_t faceNormal = UINT32_MAX;
    for (int k = 0; k < 3; ++k) {
      Corner& corner = primitive.corners[k];
      corner.position = PositionId(mesh.positions[idx[k]], mesh);
      if (surface.lit) {
        const Vec3<float>* n = mesh.normals.empty() ? nullptr : &mesh.normals[idx[k]];
        // A missing, zero or non-finite normal is replaced for this corner alone; the others keep
        // their own.
        if (n != nullptr && std::isfinite(n->x) && std::isfinite(n->y) && std::isfinite(n->z) &&
            !(*n == Vec3<float>{})) {
          corner.normal = NormalId(Cast<double>(*n));
        } else {
          // No usable normal: the face's own.
          if (faceNormal == UINT32_MAX) faceNormal = NormalId(face);
          corner.normal = faceNormal;
        }
      }
      corner.colour =
          surface.vertexColours ? VertexColour(mesh, idx[k], texture != nullptr) : surface.colour;
    }
    if (texture != nullptr) TexelCoordinates(mesh, f, idx, 3, *texture, primitive.corners);
    // Clockwise on the target's screen, as the file gives its faces.
    primitive.corners = OtherWinding(primitive.corners);
    // Fills the fourth corner with the first, and has to follow the change of winding, which may
    // alter what stands first.
    primitive.corners[3] = primitive.corners[0];
    target_.primitives.push_back(primitive);
  }

  // The colour bytes of vertex `index` of a mesh with vertex colours, tinted by its material;
  // over a texture 128 leaves the texel as it is.
  Rgb VertexColour(const SourceMesh& mesh, uint32_t index, bool textured) const {
    // With a vertex colour of 0.5 and a base of 0.5, the byte is 64 on a plain surface and 32 over
    // a texture.
    const Colour& base = source_.materials[mesh.material].base;
    const Colour& c = mesh.colours[index];
    return ToRgb({c.r * base.r, c.g * base.g, c.b * base.b}, textured ? 128 : 255);
  }

  // Line `l` of the mesh into `primitive`, which has its surface and group. A line is drawn in
  // colours, never textured.
  void Line(const SourceMesh& mesh, uint64_t l, Primitive primitive) {
    const Surface& surface = target_.surfaces[primitive.surface];
    primitive.shape = Shape::kLine;
    for (int k = 0; k < 2; ++k) {
      uint32_t index = mesh.lines[2 * l + k];
      Corner& corner = primitive.corners[k];
      corner.position = PositionId(mesh.positions[index], mesh);
      // surface.colour is not used here, because on a textured surface it is in units of 128 and
      // the line would come out at half brightness. Vertex colours are taken without the
      // material's tint.
      corner.colour = surface.vertexColours ? ToRgb(mesh.colours[index], 255)
                                            : ToRgb(source_.materials[mesh.material].base, 255);
    }
    // The two spare corners repeat the first, so they hold a valid position number.
    primitive.corners[2] = primitive.corners[3] = primitive.corners[0];
    target_.primitives.push_back(primitive);
  }

  const SourceModel& source_;
  double scale_;
  const ImportOptions& options_;
  std::vector<std::string>& notes_;
  TargetModel target_;
  // Keyed by material and presence of vertex colours; an ordered map, as the standard library has
  // no hash for a pair.
  std::map<std::pair<uint32_t, bool>, uint32_t> surfaceIds_;
  // From Key to the index in target_.positions and target_.normals; kept apart because the two
  // lists are numbered separately.
  std::unordered_map<uint64_t, uint32_t> positionIds_, normalIds_;
  bool litTexturedColours_ = false;
};

}  // namespace

// The turn into the target's axes only changes signs, so the largest absolute value in the source
// is enough to judge the fit.
double ChooseScale(const SourceModel& model, const ImportOptions& options) {
  double largest = MaxAbsCoordinate(model);
  if (!std::isfinite(largest)) {
    throw Failure{kExitFailedCheck, "a coordinate is not a finite number"};
  }
  if (!options.scale) {
    // A model with all coordinates at 0 has no size to fit and keeps scale 1. A tiny largest value
    // can make the quotient overflow to infinity, which the next test refuses.
    double scale = largest > 0 ? kFitSize / largest : 1;
    if (!std::isfinite(scale)) {
      throw Failure{kExitFailedCheck, "the model's coordinates are too small to scale"};
    }
    return scale;
  }
  double scale = *options.scale;
  // Works on the absolute value, so 32767 is the limit on both sides: a largest coordinate of 10
  // fits at 3276.7 but not at 3276.8, which gives 32768.
  if (std::lround(largest * scale) > kInt16Max) {
    throw Failure{kExitFailedCheck, "at scale " + FormatSixDigits(scale) +
                                        " the largest coordinate, " + FormatSixDigits(largest) +
                                        ", becomes " + FormatSixDigits(largest * scale) +
                                        ", outside -32768..32767; the largest scale that fits is " +
                                        FormatSixDigits(FittingScale(largest))};
  }
  return scale;
}

// `textures` must be in the order that the materials' texture indices count, since SurfaceOf looks
// them up by those indices.
TargetModel BuildTarget(const SourceModel& source, double scale,
                        std::vector<TargetTexture> textures, const ImportOptions& options,
                        std::vector<std::string>& notes) {
  return Builder(source, scale, std::move(textures), options, notes).Build();
}

}  // namespace tamrosk2::tmdtool::import

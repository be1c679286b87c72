// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/render/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tmdtool/tmd/decoded_model.h"
#include "tmdtool/util/geometry.h"

namespace tamrosk2::tmdtool {
namespace {

using Vec = Vec3<double>;

// The view's axes in model coordinates: screen right, screen down, away from the viewer.
// The model's own axes put X to the right, Y down and Z away from a viewer in front of it.
struct Camera {
  Vec right, down, forward;
};

Camera CameraFor(View view) {
  const double r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0);
  switch (view) {
    case View::kFront:
      return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    case View::kSide:  // from the right (+X), looking back along -X
      return {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    case View::kTop:  // from above (-Y), the front of the model at the bottom
      return {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    case View::kIso:  // from the front, the right and above at once
      break;
  }
  return {{r2, 0, r2}, {r6, 2 * r6, -r6}, {-r3, r3, r3}};
}

// The light in view coordinates: from the viewer's upper left. Lit faces get
// 0.3 + 0.7 * max(0, n . L): a face turned away keeps 30 % of its colour.
const Vec kTowardLight = *Unit(Vec{-1, -1, -2});
constexpr double kAmbient = 0.3;
constexpr double kDiffuse = 0.7;

uint8_t ToByte(double value) {
  return static_cast<uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

struct Object {
  std::vector<Vec> vertices;  // model coordinates, moved by the spread
  std::vector<Vec> normals;   // reals, value / 4096
  std::vector<DecodedPacket> packets;
};

std::vector<Object> ReadObjects(const TmdFile& file) {
  std::vector<Object> objects;
  for (DecodedObject& decoded : DecodeObjects(file)) {
    Object& object = objects.emplace_back();
    for (const Vector3& v : decoded.vertices) object.vertices.push_back(Cast<double>(v));
    for (const Vector3& n : decoded.normals) {
      object.normals.push_back(Cast<double>(n) * (1 / 4096.0));
    }
    object.packets = std::move(decoded.packets);
  }
  return objects;
}

// The bounds of the vertices an object's packets use, or nullopt when they use none.
struct Bounds {
  Vec min, max;
};
std::optional<Bounds> UsedBounds(const Object& object) {
  std::optional<Bounds> bounds;
  for (const DecodedPacket& packet : object.packets) {
    for (int k = 0; k < packet.vertexCount; ++k) {
      const Vec& v = object.vertices[packet.vertices[k]];
      if (!bounds) bounds = Bounds{v, v};
      bounds->min = {std::min(bounds->min.x, v.x), std::min(bounds->min.y, v.y),
                     std::min(bounds->min.z, v.z)};
      bounds->max = {std::max(bounds->max.x, v.x), std::max(bounds->max.y, v.y),
                     std::max(bounds->max.z, v.z)};
    }
  }
  return bounds;
}

// Moves the objects along X into a row, a quarter of the widest one apart.
void Spread(std::vector<Object>& objects) {
  std::vector<std::optional<Bounds>> bounds;
  double widest = 0;
  for (const Object& object : objects) {
    bounds.push_back(UsedBounds(object));
    if (bounds.back()) widest = std::max(widest, bounds.back()->max.x - bounds.back()->min.x);
  }
  double next = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!bounds[i]) continue;
    double shift = next - bounds[i]->min.x;
    for (Vec& v : objects[i].vertices) v.x += shift;
    next += bounds[i]->max.x - bounds[i]->min.x + widest / 4;
  }
}

class Painter {
 public:
  Painter(const FrameBuffer& frameBuffer, const RenderOptions& options)
      : frameBuffer_(frameBuffer),
        options_(options),
        camera_(CameraFor(options.view)),
        canvas_(options.width, options.height, kBackground) {}

  // Fits the orthographic projection to the vertices the packets use, with a margin of a
  // sixteenth of the picture's smaller side.
  void Fit(const std::vector<Object>& objects) {
    bool any = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const Object& object : objects) {
      for (const DecodedPacket& packet : object.packets) {
        for (int k = 0; k < packet.vertexCount; ++k) {
          const Vec& v = object.vertices[packet.vertices[k]];
          double x = Dot(v, camera_.right), y = Dot(v, camera_.down);
          minX = any ? std::min(minX, x) : x;
          maxX = any ? std::max(maxX, x) : x;
          minY = any ? std::min(minY, y) : y;
          maxY = any ? std::max(maxY, y) : y;
          any = true;
        }
      }
    }
    double margin = std::min(options_.width, options_.height) / 16.0;
    // Sprites hang right and down from their vertices: room for the largest one, up to half
    // the picture.
    double roomX = std::min(SpriteExtent(objects, true), (options_.width - 2 * margin) / 2);
    double roomY = std::min(SpriteExtent(objects, false), (options_.height - 2 * margin) / 2);
    double spanX = maxX - minX, spanY = maxY - minY;
    double scaleX = spanX > 0 ? (options_.width - 2 * margin - roomX) / spanX : 0;
    double scaleY = spanY > 0 ? (options_.height - 2 * margin - roomY) / spanY : 0;
    scale_ = spanX > 0 && spanY > 0 ? std::min(scaleX, scaleY) : std::max({scaleX, scaleY, 1.0});
    centreX_ = (minX + maxX) / 2 + roomX / 2 / scale_;
    centreY_ = (minY + maxY) / 2 + roomY / 2 / scale_;
  }

  void Draw(const Object& object, const DecodedPacket& packet) {
    switch (packet.traits.kind) {
      case PolygonKind::kTriangle:
      case PolygonKind::kQuadrilateral:
        // The raster fills either winding, so the file's order will do.
        for (const std::array<int, 3>& corners : FileTriangles(packet.traits.vertices)) {
          Triangle(object, packet, corners);
        }
        break;
      case PolygonKind::kLine:
        Line(object, packet);
        break;
      case PolygonKind::kSprite:
        Sprite(object, packet);
        break;
      case PolygonKind::kUnknown:
        break;
    }
  }

  const Picture& picture() const { return canvas_.picture(); }

 private:
  // The pixels the widest (or tallest) sprite takes.
  double SpriteExtent(const std::vector<Object>& objects, bool across) const {
    double extent = 0;
    for (const Object& object : objects) {
      for (const DecodedPacket& packet : object.packets) {
        if (packet.traits.kind != PolygonKind::kSprite) continue;
        extent = std::max(extent, (across ? packet.width : packet.height) * PerTexel());
      }
    }
    return extent;
  }

  // A sprite texel is a pixel in a picture 256 pixels across, and scales with the picture.
  double PerTexel() const { return std::min(options_.width, options_.height) / 256.0; }

  ScreenVertex Project(const Vec& v) const {
    ScreenVertex out;
    out.x = options_.width / 2.0 + (Dot(v, camera_.right) - centreX_) * scale_;
    out.y = options_.height / 2.0 + (Dot(v, camera_.down) - centreY_) * scale_;
    out.depth = Dot(v, camera_.forward);
    return out;
  }

  double Light(const Vec& normal) const {
    std::optional<Vec> n = Unit(
        Vec{Dot(normal, camera_.right), Dot(normal, camera_.down), Dot(normal, camera_.forward)});
    if (!n) return 1;  // a zero normal points nowhere: leave the colour as it is
    return kAmbient + kDiffuse * std::max(0.0, Dot(*n, kTowardLight));
  }

  void Triangle(const Object& object, const DecodedPacket& packet, std::array<int, 3> corners) {
    std::array<ScreenVertex, 3> vertices;
    for (int i = 0; i < 3; ++i) {
      int k = corners[i];
      ScreenVertex& out = vertices[i];
      out = Project(object.vertices[packet.vertices[k]]);
      Rgb colour = packet.colourCount == 0   ? Rgb{128, 128, 128}
                   : packet.colourCount == 1 ? packet.colours[0]
                                             : packet.colours[k];
      double light = 1;
      if (packet.traits.lit) {
        light = Light(object.normals[packet.normals[packet.normalCount == 1 ? 0 : k]]);
      }
      out.attributes.shade = {colour.r * light, colour.g * light, colour.b * light};
      if (packet.uvCount > k) {
        out.attributes.u = packet.uv[k].u;
        out.attributes.v = packet.uv[k].v;
      }
    }
    canvas_.FillTriangle(vertices, Shader(packet), packet.blend);
  }

  void Line(const Object& object, const DecodedPacket& packet) {
    ScreenVertex from = Project(object.vertices[packet.vertices[0]]);
    ScreenVertex to = Project(object.vertices[packet.vertices[1]]);
    Rgb c0 = packet.colours[0], c1 = packet.colourCount > 1 ? packet.colours[1] : c0;
    from.attributes.shade = {double(c0.r), double(c0.g), double(c0.b)};
    to.attributes.shade = {double(c1.r), double(c1.g), double(c1.b)};
    canvas_.DrawLine(from, to, Shader(packet), packet.blend);
  }

  // A sprite stands upright at its vertex, its top left corner there, a texel a pixel in a
  // picture 256 pixels across and larger or smaller with the picture.
  void Sprite(const Object& object, const DecodedPacket& packet) {
    ScreenVertex corner = Project(object.vertices[packet.vertices[0]]);
    double perTexel = PerTexel();
    int width = std::max(1, int(std::lround(packet.width * perTexel)));
    int height = std::max(1, int(std::lround(packet.height * perTexel)));
    TexturePage page = DecodeTexturePage(packet.texturePage);
    ClutPosition clut = DecodeClut(packet.clut);
    int u0 = packet.uv[0].u, v0 = packet.uv[0].v;
    const FrameBuffer& frameBuffer = frameBuffer_;
    // Far off the picture is as good as a little off it, and keeps the corner an int.
    auto pixel = [](double value) { return int(std::floor(std::clamp(value, -1e6, 1e6))); };
    canvas_.FillRectangle(
        pixel(corner.x), pixel(corner.y), width, height, corner.depth,
        [&, u0, v0, perTexel](const Attributes& a) -> std::optional<Rgb> {
          Texel texel = SampleTexel(frameBuffer, page, clut, u0 + int(a.u / perTexel),
                                    v0 + int(a.v / perTexel));
          if (texel.state == Texel::State::kTransparent) return std::nullopt;
          if (texel.state == Texel::State::kNotLoaded) return Rgb{128, 128, 128};
          return texel.colour;
        },
        packet.blend);
  }

  // Untextured pixels take their colour; textured ones the texel times colour / 128 (for lit
  // ones: times the light), or the colour alone where no TIM image filled the texel.
  PixelShader Shader(const DecodedPacket& packet) const {
    if (!packet.traits.textured) {
      return [](const Attributes& a) -> std::optional<Rgb> {
        return Rgb{ToByte(a.shade[0]), ToByte(a.shade[1]), ToByte(a.shade[2])};
      };
    }
    TexturePage page = DecodeTexturePage(packet.texturePage);
    ClutPosition clut = DecodeClut(packet.clut);
    const FrameBuffer& frameBuffer = frameBuffer_;
    return [&frameBuffer, page, clut](const Attributes& a) -> std::optional<Rgb> {
      Texel texel =
          SampleTexel(frameBuffer, page, clut, int(std::floor(a.u)), int(std::floor(a.v)));
      if (texel.state == Texel::State::kTransparent) return std::nullopt;
      if (texel.state == Texel::State::kNotLoaded) {
        return Rgb{ToByte(a.shade[0]), ToByte(a.shade[1]), ToByte(a.shade[2])};
      }
      return Rgb{ToByte(texel.colour.r * a.shade[0] / 128),
                 ToByte(texel.colour.g * a.shade[1] / 128),
                 ToByte(texel.colour.b * a.shade[2] / 128)};
    };
  }

  const FrameBuffer& frameBuffer_;
  RenderOptions options_;
  Camera camera_;
  Canvas canvas_;
  double scale_ = 1, centreX_ = 0, centreY_ = 0;
};

}  // namespace

std::optional<View> ParseView(std::string_view name) {
  if (name == "front") return View::kFront;
  if (name == "side") return View::kSide;
  if (name == "top") return View::kTop;
  if (name == "iso") return View::kIso;
  return std::nullopt;
}

Picture Render(const TmdFile& file, const FrameBuffer& frameBuffer, const RenderOptions& options) {
  std::vector<Object> objects = ReadObjects(file);
  if (options.spread) Spread(objects);
  Painter painter(frameBuffer, options);
  painter.Fit(objects);
  // Semi-transparent packets mix with what lies behind them, so they come after every opaque
  // one, in file order.
  for (bool semiTransparent : {false, true}) {
    for (const Object& object : objects) {
      for (const DecodedPacket& packet : object.packets) {
        if ((packet.blend != BlendMode::kOpaque) == semiTransparent) painter.Draw(object, packet);
      }
    }
  }
  return painter.picture();
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/export/gltf_export.h"

#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

#include "tmdtool/export/gltf_textures.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/tmd/decoded_model.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/geometry.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

using Float3 = Vec3<float>;

constexpr int kNearest = 9728;       // GL_NEAREST
constexpr int kClampToEdge = 33071;  // GL_CLAMP_TO_EDGE
constexpr const char* kUnlit = "KHR_materials_unlit";

// An sRGB channel (0 to 1) as linear light.
float Linear(double srgb) {
  // The clamp matters for colours over a texture, where a channel of 255 is divided by 128 and
  // arrives as 1.99. Without a texture 128 of 255 is 0.502 and becomes about 0.216.
  srgb = std::clamp(srgb, 0.0, 1.0);
  return static_cast<float>(srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4));
}

// All that tells one glTF material from another. Packets with equal keys share a material, and the
// ordering lets the key index a map. `texture` is an index into the exporter's textures, -1 for
// none.
struct MaterialKey {
  int texture = -1;
  bool unlit = false;
  bool doubleSided = false;
  bool blend = false;
  Rgb colour{255, 255, 255};  // sRGB; white where COLOR_0 or a texture says
  auto operator<=>(const MaterialKey&) const = default;
};

// The vertices of one glTF primitive, three floats a position, normal and colour, two a
// texture coordinate; a primitive has all of one kind or none.
struct Primitive {
  // Flat arrays that run in step: vertex i starts at 3 * i in the first three and at 2 * i in
  // `uvs`. A kind that the primitive lacks stays empty.
  std::vector<float> positions, normals, colours, uvs;
};

// One corner of a face or a line, in glTF space.
struct Corner {
  Float3 position{};
  std::optional<Float3> normal;  // lit packets; nullopt for a zero normal
  std::optional<std::array<float, 3>> colour;
  std::optional<std::array<float, 2>> uv;
};

// A glTF primitive's material, whether it holds lines, and which attributes it has besides
// its positions: normals, colours, texture coordinates.
using PrimitiveKey = std::tuple<int, bool, bool, bool, bool>;

// Turns decoded packets into primitives, one object at a time. Materials, the sprite count and the
// untextured packets add up over all the objects, so they are complete only after Object has run
// on the last one.
class Exporter {
 public:
  Exporter(const GltfOptions& options, std::vector<CutTexture> textures)
      : options_(options), textures_(std::move(textures)) {
    // The position in `textures_` also serves as the glTF texture index, so the order must not
    // change after this.
    for (size_t t = 0; t < textures_.size(); ++t) textureOf_[textures_[t].key] = int(t);
  }

  // The primitives of one object, by material and kind.
  std::map<PrimitiveKey, Primitive> Object(const DecodedObject& object) {
    // Only the primitives start afresh with each object, which also puts the map moved out by the
    // last call into a known state. Materials stay, since objects share them.
    primitives_.clear();
    for (const DecodedPacket& packet : object.packets) Packet(object, packet);
    return std::move(primitives_);
  }

  // In the order of the indices that the primitive keys hold.
  const std::vector<MaterialKey>& materials() const { return materials_; }
  const std::vector<CutTexture>& textures() const { return textures_; }
  size_t sprites() const { return sprites_; }
  // Textured packets whose page and CLUT no TIM image filled, by key.
  const std::map<TextureKey, size_t>& untextured() const { return untextured_; }

 private:
  Float3 Position(const Vector3& v) const {
    // Scaled in double and cast to float at the end, so that the product is rounded to float only
    // once.
    return Cast<float>(Cast<double>(HalfTurnAboutX(v)) * options_.scale);
  }

  // The texture cut for a textured packet, or nullptr (counted) when no TIM image filled it.
  const CutTexture* TextureOf(const DecodedPacket& p) {
    if (!p.hasTexture) return nullptr;
    TextureKey textureKey = TextureKeyOf(p);
    auto found = textureOf_.find(textureKey);
    if (found == textureOf_.end()) {
      // Counts packets, which holds because Packet calls this once for each. A second call for the
      // same packet would count it twice.
      ++untextured_[textureKey];
      return nullptr;
    }
    return &textures_[size_t(found->second)];
  }

  MaterialKey KeyOf(const DecodedPacket& p, const CutTexture* texture) const {
    MaterialKey key;
    // The pointer comes from TextureOf and points into `textures_`, so the difference is the
    // index.
    key.texture = texture != nullptr ? int(texture - textures_.data()) : -1;
    key.unlit = !p.traits.lit;
    key.blend = p.blend != BlendMode::kOpaque;
    key.doubleSided = p.doubleSided || p.traits.kind == PolygonKind::kSprite;
    // Only a lit packet with one colour puts it here. Elsewhere the key stays white, because glTF
    // multiplies the material's colour by COLOR_0 and the texture, and any other value would tint
    // them. It also lets unlit packets of different colours share one material.
    if (p.colourCount == 1 && p.traits.lit) key.colour = p.colours[0];
    return key;
  }

  // Corner `k` of packet `p`; with `vertexColours` it carries its colour.
  Corner CornerOf(const DecodedObject& object, const DecodedPacket& p, int k,
                  const CutTexture* texture, bool vertexColours) const {
    Corner c;
    c.position = Position(object.vertices[p.vertices[k]]);
    if (p.traits.lit) {
      // A packet with a single normal uses it at every corner. A zero normal has no direction and
      // stays nullopt until Triangle fills it in.
      c.normal =
          Unit(Cast<float>(HalfTurnAboutX(object.normals[p.normals[p.normalCount == 1 ? 0 : k]])));
    }
    if (vertexColours) {
      // A single colour likewise serves every corner.
      const Rgb& rgb = p.colours[p.colourCount == 1 ? 0 : k];
      // Over a texture 128 leaves the texel as it is.
      double unit = texture != nullptr ? 128 : 255;
      // Over a texture a channel of 64 is 64 / 128 = 0.5, about 0.214 in linear light; without one
      // it is 64 / 255 = 0.251.
      c.colour =
          std::array<float, 3>{Linear(rgb.r / unit), Linear(rgb.g / unit), Linear(rgb.b / unit)};
    }
    if (texture != nullptr) c.uv = Uv(*texture, p.uv[k].u, p.uv[k].v);
    return c;
  }

  void Packet(const DecodedObject& object, const DecodedPacket& p) {
    // Looked up once and handed on, so that the key and the texture coordinates agree on whether
    // the packet has a texture.
    const CutTexture* texture = TextureOf(p);
    MaterialKey key = KeyOf(p, texture);
    // Colours: a lit packet's one colour is its material's; every other colour is the vertex's.
    bool vertexColours = p.colourCount > 0 && (!p.traits.lit || p.colourCount > 1);
    auto corner = [&](int k) { return CornerOf(object, p, k, texture, vertexColours); };
    switch (p.traits.kind) {
      case PolygonKind::kTriangle:
      case PolygonKind::kQuadrilateral:
        for (const std::array<int, 3>& inFile : FileTriangles(p.traits.vertices)) {
          // glTF takes counter-clockwise as the front, so the corners are taken in the opposite
          // order to the file's.
          std::array<int, 3> k = OtherWinding(inFile);
          Triangle(key, corner(k[0]), corner(k[1]), corner(k[2]), p.traits.lit);
        }
        break;
      case PolygonKind::kLine: {
        // Lines need a primitive of their own even where the material is the same, as a glTF
        // primitive has one drawing mode.
        Primitive& line = PrimitiveFor(key, true, false, vertexColours, false);
        for (int k : {0, 1}) Add(line, corner(k));
        break;
      }
      case PolygonKind::kSprite:
        // Takes its own path, since a sprite has one vertex and its other corners come from its
        // width and height.
        Sprite(object, p, key, texture);
        break;
      // Adds neither a primitive nor a material, as materials are entered only by PrimitiveFor.
      case PolygonKind::kUnknown:
        break;
    }
  }

  std::array<float, 2> Uv(const CutTexture& texture, double u, double v) const {
    // From texels of the page to 0 to 1 across the cut image: in a region that starts at 32 and is
    // 16 wide, u = 40 gives (40 - 32) / 16 = 0.5.
    return {float((u - texture.region.u) / texture.region.width),
            float((v - texture.region.v) / texture.region.height)};
  }

  // A face given counter-clockwise seen from the front that the file's order gives; a lit
  // face whose normals point the other way turns to them, as the OBJ export does.
  void Triangle(const MaterialKey& key, Corner a, Corner b, Corner c, bool lit) {
    // The corners are taken by value, as they may be swapped and given normals here.
    if (lit) {
      Float3 face = FaceNormal(a.position, b.position, c.position);
      std::array<Float3, 3> normals;
      size_t given = 0;
      for (const Corner* corner : {&a, &b, &c}) {
        // Zero normals are left out, so the turn is decided by the `given` ones at the front of
        // the array.
        if (corner->normal) normals[given++] = *corner->normal;
      }
      if (TurnsAwayFrom(face, std::span(normals.data(), given))) {
        // Swapping two corners reverses the winding. The face normal is negated with it, as it may
        // be used for the corners below.
        std::swap(b, c);
        face = -face;
      }
      // A triangle without area has no normal of its own; +Z stands in, because glTF wants normals
      // of unit length.
      Float3 unit = Unit(face).value_or(Float3{0, 0, 1});
      for (Corner* corner : {&a, &b, &c}) {
        // Every lit corner must have a normal by now, or the normals would fall out of step with
        // the positions in Add.
        if (!corner->normal) corner->normal = unit;
      }
    }
    // Corner `a` can speak for all three, as the callers make them with the same texture and the
    // same choice of colours.
    Primitive& primitive = PrimitiveFor(key, false, lit, a.colour.has_value(), a.uv.has_value());
    for (const Corner* corner : {&a, &b, &c}) Add(primitive, *corner);
  }

  // Its top left corner at its vertex, facing +Z, a texel a model unit.
  void Sprite(const DecodedObject& object, const DecodedPacket& p, const MaterialKey& key,
              const CutTexture* texture) {
    ++sprites_;
    // Without width or height there is no area to draw, so no triangles are made.
    if (p.width == 0 || p.height == 0) return;
    Float3 corner = Position(object.vertices[p.vertices[0]]);
    // The size is scaled like the position: 16 texels at a scale of 0.5 are 8 units wide.
    float w = float(p.width * options_.scale), h = float(p.height * options_.scale);
    auto at = [&](int right, int down) {
      Corner c;
      // Y points up in glTF, so going down the sprite subtracts.
      c.position = {corner.x + right * w, corner.y - down * h, corner.z};
      if (texture != nullptr) {
        // The far edge is the start plus the whole width, not the last texel: u = 32 with a width
        // of 16 ends at 48, so that all 16 texels are covered.
        c.uv = Uv(*texture, p.uv[0].u + right * p.width, p.uv[0].v + down * p.height);
      }
      return c;
    };
    // Top left, bottom left, top right, and then top right, bottom left, bottom right: both run
    // counter-clockwise seen from +Z. Sprites pass as unlit and get no normals.
    Triangle(key, at(0, 0), at(0, 1), at(1, 0), false);
    Triangle(key, at(1, 0), at(0, 1), at(1, 1), false);
  }

  Primitive& PrimitiveFor(const MaterialKey& key, bool lines, bool normals, bool colours,
                          bool uvs) {
    // A new key gets the next free index, and the push_back below must follow at once to keep
    // index and list in step. A known key keeps its old index.
    auto [it, fresh] = materialIndex_.try_emplace(key, int(materials_.size()));
    if (fresh) materials_.push_back(key);
    // Makes an empty primitive the first time a key is seen; later packets with the same key add
    // to it.
    return primitives_[{it->second, lines, normals, colours, uvs}];
  }

  static void Add(Primitive& primitive, const Corner& c) {
    primitive.positions.insert(primitive.positions.end(),
                               {c.position.x, c.position.y, c.position.z});
    // Writes just what the corner holds, so the corners of one primitive must all hold the same
    // attributes for its arrays to stay in step.
    if (c.normal) {
      primitive.normals.insert(primitive.normals.end(), {c.normal->x, c.normal->y, c.normal->z});
    }
    if (c.colour)
      primitive.colours.insert(primitive.colours.end(), c.colour->begin(), c.colour->end());
    if (c.uv) primitive.uvs.insert(primitive.uvs.end(), c.uv->begin(), c.uv->end());
  }

  GltfOptions options_;
  std::vector<CutTexture> textures_;
  std::map<TextureKey, int> textureOf_;
  std::map<MaterialKey, int> materialIndex_;
  std::vector<MaterialKey> materials_;
  std::map<PrimitiveKey, Primitive> primitives_;
  std::map<TextureKey, size_t> untextured_;
  size_t sprites_ = 0;
};

// The model's one buffer, filled view by view.
class BufferWriter {
 public:
  // Buffer 0 is made here because View writes straight into it.
  explicit BufferWriter(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

  int View(const void* data, size_t bytes, int target) {
    // Each view starts at a multiple of 4, as float data must in glTF: after a PNG that ends at
    // byte 10 the next view starts at 12. The offset is therefore taken after the padding.
    std::vector<unsigned char>& buffer = model_.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    model_.bufferViews.push_back(view);
    return int(model_.bufferViews.size() - 1);
  }

  // Float vectors of `components` each; with their bounds where glTF asks for them.
  int Accessor(const std::vector<float>& values, int components, bool bounds) {
    tinygltf::Accessor accessor;
    accessor.bufferView =
        View(values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    // Counts vectors, not floats: 12 floats of 3 components are 4.
    accessor.count = values.size() / size_t(components);
    accessor.type = components == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
    if (bounds) {
      // Starting from the infinities lets the first value replace both bounds. `values` must not
      // be empty, or they would stay; AddScene asks for bounds on positions only, and a primitive
      // has some as soon as it is made.
      accessor.minValues.assign(size_t(components), std::numeric_limits<double>::infinity());
      accessor.maxValues.assign(size_t(components), -std::numeric_limits<double>::infinity());
      for (size_t i = 0; i < values.size(); ++i) {
        size_t c = i % size_t(components);
        accessor.minValues[c] = std::min(accessor.minValues[c], double(values[i]));
        accessor.maxValues[c] = std::max(accessor.maxValues[c], double(values[i]));
      }
    }
    model_.accessors.push_back(accessor);
    return int(model_.accessors.size() - 1);
  }

 private:
  tinygltf::Model& model_;
};

// The name of a texture's image, and the core of its materials' names.
std::string TextureName(const TextureKey& key) {
  char text[48];
  std::snprintf(text, sizeof text, "tpage_%04x_clut_%04x", key.page, key.clut);
  return text;
}

std::string MaterialName(const MaterialKey& key, const std::vector<CutTexture>& textures) {
  std::string text;
  // A textured material is named by page and CLUT, any other by its colour. An unlit, blended one
  // of page 0x000a and CLUT 0x7800 is "unlit_tpage_000a_clut_7800_semi_transparent".
  if (key.texture >= 0) {
    text = TextureName(textures[size_t(key.texture)].key);
  } else {
    char rgb[48];
    std::snprintf(rgb, sizeof rgb, "rgb_%02x%02x%02x", key.colour.r, key.colour.g, key.colour.b);
    text = rgb;
  }
  return std::string(key.unlit ? "unlit_" : "") + text + (key.blend ? "_semi_transparent" : "") +
         (key.doubleSided ? "_double_sided" : "");
}

void AddMaterials(tinygltf::Model& model, const Exporter& exporter) {
  // The order must be the exporter's, as the primitives already hold these indices.
  for (const MaterialKey& key : exporter.materials()) {
    tinygltf::Material material;
    material.name = MaterialName(key, exporter.textures());
    tinygltf::PbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
    // glTF wants this factor in linear light. Blended materials are half transparent throughout,
    // by the alpha of 0.5.
    pbr.baseColorFactor = {Linear(key.colour.r / 255.0), Linear(key.colour.g / 255.0),
                           Linear(key.colour.b / 255.0), key.blend ? 0.5 : 1.0};
    pbr.metallicFactor = 0;
    pbr.roughnessFactor = 1;
    if (key.texture >= 0) pbr.baseColorTexture.index = key.texture;
    // Blending goes first, even with a texture. MASK lets texels with a low alpha drop out, where
    // OPAQUE would ignore their alpha.
    material.alphaMode = key.blend ? "BLEND" : key.texture >= 0 ? "MASK" : "OPAQUE";
    material.doubleSided = key.doubleSided;
    if (key.unlit) material.extensions[kUnlit] = tinygltf::Value(tinygltf::Value::Object());
    model.materials.push_back(material);
  }
  bool unlit = false;
  for (const MaterialKey& key : exporter.materials()) unlit |= key.unlit;
  // glTF requires an extension in use to be listed here, and it is listed only when some material
  // has it.
  if (unlit) model.extensionsUsed.push_back(kUnlit);
}

void AddTextures(tinygltf::Model& model, BufferWriter& buffer, const Exporter& exporter) {
  if (exporter.textures().empty()) return;
  tinygltf::Sampler sampler;
  // Nearest filtering keeps texels sharp, and clamping keeps the edges from wrapping round to the
  // other side.
  sampler.magFilter = kNearest;
  sampler.minFilter = kNearest;
  sampler.wrapS = kClampToEdge;
  sampler.wrapT = kClampToEdge;
  model.samplers.push_back(sampler);
  // One image and one texture for each cut, in the same order, so that the index in a MaterialKey
  // finds its texture.
  for (const CutTexture& cut : exporter.textures()) {
    std::vector<uint8_t> png = EncodePngRgba(cut.image);
    tinygltf::Image image;
    image.name = TextureName(cut.key);
    image.mimeType = "image/png";
    // Target 0 leaves the target unset, as the view holds a PNG and not vertices.
    image.bufferView = buffer.View(png.data(), png.size(), 0);
    model.images.push_back(image);
    tinygltf::Texture texture;
    texture.sampler = 0;
    texture.source = int(model.images.size() - 1);
    model.textures.push_back(texture);
  }
}

// One node a decoded object, with its mesh when it has primitives, all in the one scene.
void AddScene(tinygltf::Model& model, BufferWriter& buffer, Exporter& exporter,
              const std::vector<DecodedObject>& objects) {
  tinygltf::Scene scene;
  for (size_t i = 0; i < objects.size(); ++i) {
    tinygltf::Node node;
    node.name = "object_" + std::to_string(i);
    tinygltf::Mesh mesh;
    mesh.name = node.name;
    for (const auto& [key, data] : exporter.Object(objects[i])) {
      tinygltf::Primitive primitive;
      // The index is set before the model has any materials; AddMaterials puts them in afterwards.
      primitive.material = std::get<0>(key);
      primitive.mode = std::get<1>(key) ? TINYGLTF_MODE_LINE : TINYGLTF_MODE_TRIANGLES;
      primitive.attributes["POSITION"] = buffer.Accessor(data.positions, 3, true);
      if (!data.normals.empty())
        primitive.attributes["NORMAL"] = buffer.Accessor(data.normals, 3, false);
      if (!data.colours.empty())
        primitive.attributes["COLOR_0"] = buffer.Accessor(data.colours, 3, false);
      if (!data.uvs.empty())
        primitive.attributes["TEXCOORD_0"] = buffer.Accessor(data.uvs, 2, false);
      mesh.primitives.push_back(primitive);
    }
    // glTF allows no mesh without primitives. The node is added all the same, so that node i is
    // always object i.
    if (!mesh.primitives.empty()) {
      model.meshes.push_back(mesh);
      node.mesh = int(model.meshes.size() - 1);
    }
    model.nodes.push_back(node);
    scene.nodes.push_back(int(i));
  }
  model.scenes.push_back(scene);
  model.defaultScene = 0;
}

// What the export changed or left out: sprites made quadrilaterals and, when any TIM image was
// given (`timsGiven`), the texture pages none of them filled. Without any the caller says so
// once.
std::vector<std::string> Notes(const Exporter& exporter, bool timsGiven) {
  std::vector<std::string> notes;
  if (exporter.sprites() > 0) {
    notes.push_back(std::to_string(exporter.sprites()) +
                    (exporter.sprites() == 1 ? " sprite becomes a quadrilateral"
                                             : " sprites become quadrilaterals") +
                    " facing the default view (+Z), a texel a model unit");
  }
  // The exporter counts untextured packets even when no image was given, and then each page would
  // get a line of its own.
  if (!timsGiven) return notes;
  for (const auto& [key, count] : exporter.untextured()) {
    notes.push_back("no TIM image given fills texture page " + Hex(key.page, 4) + " (CLUT " +
                    Hex(key.clut, 4) + "): its " + std::to_string(count) +
                    (count == 1 ? " packet keeps its" : " packets keep their") + " colours only");
  }
  return notes;
}

}  // namespace

GltfExport ExportGltf(const TmdFile& file, const FrameBuffer& frameBuffer,
                      std::span<const TimFile> tims, const GltfOptions& options) {
  // Packets are gone through twice: first the cutter learns every texture use, then the exporter,
  // which needs the finished cuts for its texture coordinates, builds the geometry.
  std::vector<DecodedObject> objects = DecodeObjects(file);
  TextureCutter cutter;
  for (const DecodedObject& object : objects) {
    for (const DecodedPacket& packet : object.packets) cutter.Use(packet);
  }
  Exporter exporter(options, cutter.Cut(frameBuffer, tims));

  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "tmdtool";
  BufferWriter buffer(model);
  // Must come before AddMaterials and Notes, as running the objects through the exporter is what
  // fills its materials and counts.
  AddScene(model, buffer, exporter, objects);
  AddMaterials(model, exporter);
  AddTextures(model, buffer, exporter);
  // A model without geometry or textures leaves the buffer empty, and glTF allows no buffer of
  // zero length.
  if (model.buffers[0].data.empty()) model.buffers.clear();

  GltfExport out;
  out.notes = Notes(exporter, !tims.empty());
  std::ostringstream stream(std::ios::out | std::ios::binary);
  tinygltf::TinyGLTF writer;
  // The last two arguments are indented text and binary form, so each output uses just one of
  // them.
  if (!writer.WriteGltfSceneToStream(&model, stream, !options.binary, options.binary)) {
    throw Failure{kExitUsageOrIo, "the glTF library could not write the model"};
  }
  std::string bytes = std::move(stream).str();
  out.bytes.assign(bytes.begin(), bytes.end());
  return out;
}

}  // namespace tamrosk2::tmdtool

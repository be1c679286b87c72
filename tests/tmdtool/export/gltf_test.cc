// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool gltf: a hand-made file exported and read back with tinygltf, value by value: nodes
// and meshes, positions turned and scaled, faces wound for glTF, normals, linear colours,
// texture coordinates of the texture cut from a TIM image, materials and their alpha modes,
// lines, sprites and the notes. Every file is kept for the validator.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>

#include "tmdtool/export/gltf_export.h"
#include "tmdtool/gltf_exports.h"
#include "tmdtool/tim/tim_file.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;

// 32 x 32 4-bit texels at frame buffer (640, 0), the page of TwoObjects()'s triangle, and its
// 16 colours at (0, 480): texel (u, v) is entry (u / 4 + v) % 16, entry 0 the word 0x0000.
std::string TriangleTexture() {
  testing::TimBlock clut{0, 480, 16, 1, {}};
  for (int i = 0; i < 16; ++i) clut.words.push_back(static_cast<uint16_t>(i == 0 ? 0 : 0x7C00 + i));
  testing::TimBlock image{640, 0, 8, 32, {}};
  for (int v = 0; v < 32; ++v) {
    for (int word = 0; word < 8; ++word) {
      uint16_t packed = 0;
      for (int i = 0; i < 4; ++i) packed |= ((word + v) % 16) << (4 * i);
      image.words.push_back(packed);
    }
  }
  return Tim(8, clut, image);
}

struct Exported {
  GltfExport result;
  tinygltf::Model model;
};

Exported Export(const std::string& tmd, const std::string& keepAs, double scale,
                const std::vector<std::string>& timFiles) {
  FrameBuffer frameBuffer;
  std::vector<TimFile> tims;
  for (const std::string& bytes : timFiles) {
    tims.push_back(DecodeTim(AsBytes(bytes)));
    LoadTim(tims.back(), frameBuffer);
  }
  bool binary = keepAs.ends_with(".glb");
  Exported out{ExportGltf(TmdFile(AsBytes(tmd)), frameBuffer, tims, GltfOptions{binary, scale}),
               {}};
  KeepForValidator(keepAs, std::string_view(reinterpret_cast<const char*>(out.result.bytes.data()),
                                            out.result.bytes.size()));
  tinygltf::TinyGLTF loader;
  // The images are PNG files checked on their own below.
  loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                           const unsigned char*, int, void*) { return true; },
                        nullptr);
  std::string error, warning;
  bool loaded =
      binary ? loader.LoadBinaryFromMemory(&out.model, &error, &warning, out.result.bytes.data(),
                                           unsigned(out.result.bytes.size()))
             : loader.LoadASCIIFromString(&out.model, &error, &warning,
                                          reinterpret_cast<const char*>(out.result.bytes.data()),
                                          unsigned(out.result.bytes.size()), "");
  EXPECT_TRUE(loaded) << error;
  EXPECT_EQ(warning, "");
  return out;
}

// The floats of attribute `name` of primitive `p`, in order.
std::vector<float> Floats(const tinygltf::Model& model, const tinygltf::Primitive& p,
                          const std::string& name) {
  auto found = p.attributes.find(name);
  if (found == p.attributes.end()) return {};
  const tinygltf::Accessor& accessor = model.accessors[size_t(found->second)];
  const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
  size_t components = accessor.type == TINYGLTF_TYPE_VEC2 ? 2 : 3;
  std::vector<float> values(accessor.count * components);
  std::memcpy(values.data(), model.buffers[0].data.data() + view.byteOffset + accessor.byteOffset,
              values.size() * sizeof(float));
  return values;
}

float Linear(double srgb) {
  return float(srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4));
}

// Each value within 1e-6, and of the expected sign: a 0 of the file stays +0 in the buffer's
// bytes, turned or not.
void ExpectFloats(const std::vector<float>& actual, const std::vector<float>& expected,
                  const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " value " << i;
    EXPECT_EQ(std::signbit(actual[i]), std::signbit(expected[i])) << what << " value " << i;
  }
}

TEST(TmdtoolGltf, ExportsEveryObjectWithItsFacesLinesSpritesAndMaterials) {
  Exported e = Export(TwoObjects(), "gltf_test_two.glb", 0.5, {TriangleTexture()});
  const tinygltf::Model& m = e.model;
  ASSERT_EQ(m.nodes.size(), 2u);
  EXPECT_EQ(m.nodes[0].name, "object_0");
  EXPECT_EQ(m.nodes[1].name, "object_1");
  ASSERT_EQ(m.scenes.size(), 1u);
  EXPECT_EQ(m.scenes[0].nodes, (std::vector<int>{0, 1}));
  ASSERT_EQ(m.meshes.size(), 2u);

  // Object 0: the lit red quadrilateral, then the unlit textured triangle.
  const std::vector<tinygltf::Primitive>& object0 = m.meshes[size_t(m.nodes[0].mesh)].primitives;
  ASSERT_EQ(object0.size(), 2u);
  const tinygltf::Primitive& quad = object0[0];
  EXPECT_EQ(quad.mode, TINYGLTF_MODE_TRIANGLES);
  // (x, -y, -z) times 0.5; the triangles (0, 1, 2) and (1, 3, 2) of the file as (0, 2, 1)
  // and (1, 2, 3): counter-clockwise seen from the normal's side, +Z.
  ExpectFloats(Floats(m, quad, "POSITION"),
               {0, 0, 0, 0, -50, 0, 50, 0, 0, 50, 0, 0, 0, -50, 0, 50, -50, 0}, "quad positions");
  ExpectFloats(Floats(m, quad, "NORMAL"), {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
               "quad normals");
  EXPECT_TRUE(Floats(m, quad, "COLOR_0").empty());
  const tinygltf::Material& red = m.materials[size_t(quad.material)];
  EXPECT_EQ(red.name, "rgb_c82828");
  ExpectFloats({red.pbrMetallicRoughness.baseColorFactor.begin(),
                red.pbrMetallicRoughness.baseColorFactor.end()},
               {Linear(200 / 255.0), Linear(40 / 255.0), Linear(40 / 255.0), 1}, "red");
  EXPECT_EQ(red.alphaMode, "OPAQUE");
  EXPECT_FALSE(red.doubleSided);
  EXPECT_EQ(red.extensions.count("KHR_materials_unlit"), 0u);

  const tinygltf::Primitive& triangle = object0[1];
  ExpectFloats(Floats(m, triangle, "POSITION"), {0, 0, 0, 0, -50, 0, 50, 0, 0},
               "triangle positions");
  EXPECT_TRUE(Floats(m, triangle, "NORMAL").empty());
  // Colour 128 over a texture leaves the texels as they are.
  ExpectFloats(Floats(m, triangle, "COLOR_0"), {1, 1, 1, 1, 1, 1, 1, 1, 1}, "triangle colours");
  // uv (0, 0) (0, 16) (16, 0) of the TIM image's 32 x 32 texels.
  ExpectFloats(Floats(m, triangle, "TEXCOORD_0"), {0, 0, 0, 0.5, 0.5, 0}, "triangle uv");
  const tinygltf::Material& textured = m.materials[size_t(triangle.material)];
  EXPECT_EQ(textured.name, "unlit_tpage_000a_clut_7800");
  EXPECT_EQ(textured.alphaMode, "MASK");
  EXPECT_EQ(textured.extensions.count("KHR_materials_unlit"), 1u);
  ASSERT_EQ(m.textures.size(), 1u);
  EXPECT_EQ(textured.pbrMetallicRoughness.baseColorTexture.index, 0);
  const tinygltf::Sampler& sampler = m.samplers[size_t(m.textures[0].sampler)];
  EXPECT_EQ(sampler.magFilter, 9728);
  EXPECT_EQ(sampler.minFilter, 9728);
  const tinygltf::Image& image = m.images[size_t(m.textures[0].source)];
  EXPECT_EQ(image.mimeType, "image/png");
  EXPECT_EQ(image.name, "tpage_000a_clut_7800");
  EXPECT_EQ(m.extensionsUsed, (std::vector<std::string>{"KHR_materials_unlit"}));

  // Object 1: the two-colour line, then the sprite: its 8-bit page has no TIM image here.
  const std::vector<tinygltf::Primitive>& object1 = m.meshes[size_t(m.nodes[1].mesh)].primitives;
  ASSERT_EQ(object1.size(), 2u);
  const tinygltf::Primitive& line = object1[0];
  EXPECT_EQ(line.mode, TINYGLTF_MODE_LINE);
  ExpectFloats(Floats(m, line, "POSITION"), {0, 0, 0, 0, 25, 0}, "line positions");
  ExpectFloats(Floats(m, line, "COLOR_0"), {1, 0, 0, 0, 0, 1}, "line colours");
  const tinygltf::Primitive& sprite = object1[1];
  // Vertex 2 (10, 20, 30) is the top left corner; 32 x 24 texels at 0.5 a texel, facing +Z.
  ExpectFloats(Floats(m, sprite, "POSITION"),
               {5, -10, -15, 5, -22, -15, 21, -10, -15, 21, -10, -15, 5, -22, -15, 21, -22, -15},
               "sprite positions");
  EXPECT_TRUE(Floats(m, sprite, "TEXCOORD_0").empty());
  const tinygltf::Material& spriteMaterial = m.materials[size_t(sprite.material)];
  EXPECT_TRUE(spriteMaterial.doubleSided);
  EXPECT_EQ(spriteMaterial.extensions.count("KHR_materials_unlit"), 1u);

  EXPECT_EQ(e.result.notes,
            (std::vector<std::string>{
                "1 sprite becomes a quadrilateral facing the default view (+Z), a texel a model "
                "unit",
                "no TIM image given fills texture page 0x008b (CLUT 0x7840): its 1 packet keeps "
                "its colours only"}));
}

TEST(TmdtoolGltf, SemiTransparentDoubleSidedPacketsAndZeroNormals) {
  std::string file = TwoObjects();
  file[at::kPacket0 + 2] = 2;     // double-sided
  file[at::kPacket0 + 3] = 0x2A;  // semi-transparent, its colour word repeating the mode
  file[at::kPacket0 + 7] = 0x2A;
  file[at::kPacket1 + 3] = 0x27;
  SetU16(file, at::kPacket1 + 10, 0x006A);  // blend mode 3: the glTF file still says 0.5
  SetU16(file, at::kNormals0 + 4, 0);       // a zero normal: the face's own
  Exported e = Export(file, "gltf_test_semi.gltf", 1, {TriangleTexture()});
  const tinygltf::Model& m = e.model;
  const std::vector<tinygltf::Primitive>& object0 = m.meshes[0].primitives;
  ASSERT_EQ(object0.size(), 2u);
  const tinygltf::Material& quad = m.materials[size_t(object0[0].material)];
  EXPECT_EQ(quad.alphaMode, "BLEND");
  EXPECT_EQ(quad.pbrMetallicRoughness.baseColorFactor[3], 0.5);
  EXPECT_TRUE(quad.doubleSided);
  // The first triangle's cross product gets its X from -100 * 0 - 0 * 0, which is -0.
  ExpectFloats(Floats(m, object0[0], "NORMAL"),
               {-0.f, 0, 1, -0.f, 0, 1, -0.f, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
               "normals of the face");
  const tinygltf::Material& triangle = m.materials[size_t(object0[1].material)];
  EXPECT_EQ(triangle.alphaMode, "BLEND");
  EXPECT_EQ(triangle.pbrMetallicRoughness.baseColorTexture.index, 0);
  // The page's blend bits pick no other texels: one texture, as before.
  EXPECT_EQ(m.images.size(), 1u);
}

TEST(TmdtoolGltf, FacesTurnToTheirNormals) {
  // The quadrilateral's normal turned round (+Z in the file, -Z in glTF): its triangles are
  // wound the other way, so that they face where the normal points.
  std::string file = TwoObjects();
  SetU16(file, at::kNormals0 + 4, 4096);
  Exported e = Export(file, "gltf_test_turned.glb", 1, {});
  const tinygltf::Primitive& quad = e.model.meshes[0].primitives[0];
  ExpectFloats(Floats(e.model, quad, "POSITION"),
               {0, 0, 0, 100, 0, 0, 0, -100, 0, 100, 0, 0, 100, -100, 0, 0, -100, 0},
               "turned positions");
  EXPECT_EQ(Floats(e.model, quad, "NORMAL")[2], -1);
}

}  // namespace
}  // namespace tamrosk2::tmdtool

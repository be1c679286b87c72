// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool render: a 16 x 16 scene whose every pixel can be worked out by hand, compared pixel
// by pixel with data/render_front.png (drawn by hand, see data/make_render_expected.py), with
// no tolerance: the values it holds lie far from any rounding edge. Also the rasteriser's own
// rules: shared edges, depth and transparency.
#include "tmdtool/render/render.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"
#include "support/test_support.h"
#include "tmdtool/cli/tool.h"
#include "tmdtool/failure_of.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/inspect/checker.h"
#include "tmdtool/render/raster.h"
#include "tmdtool/tmd_fixture.h"

namespace tamrosk2::tmdtool {
namespace {

using namespace testing;
using tamrosk2::testing::ReadFile;
using tamrosk2::testing::U16;

std::string Rect(int x0, int y0, int x1, int y1, int z) {
  return Vector(x0, y0, z) + Vector(x1, y0, z) + Vector(x0, y1, z) + Vector(x1, y1, z);
}

std::string Colour(int r, int g, int b, int byte3) { return Bytes({r, g, b, byte3}); }

// Fitted into 16 x 16 with a 1-pixel margin the model's 140 x 140 units land 10 to a pixel:
// pixel = unit / 10 + 1. Drawn in this order:
//   0 green unlit quad at depth 0, x 70-140, y 0-70       (pixels 8-14, rows 1-7)
//   1 red unlit quad behind it at depth 100, x 0-140, y 0-70: the depth test keeps the green
//   2 grey 200 lit quad, normal +X (turned from the light: 30 %), y 70-80      (row 8)
//   3 textured unlit quad x 0-60, y 80-140, uv 0-6, colour 128 (the texel unchanged)
//   4 Gouraud unlit quad x 80-140, y 80-110, red 0 on the left, 240 on the right
//   5 grey 200 lit quad, normal -Z (towards the viewer), x 80-140, y 110-140
std::string Scene() {
  auto unlitQuad = [](int r, int g, int b, int first) {
    return Bytes({5, 3, 1, 0x29}) + Colour(r, g, b, 0x29) + Pair(first, first + 1) +
           Pair(first + 2, first + 3);
  };
  auto litQuad = [](int normal, int first) {
    return Bytes({5, 4, 0, 0x28}) + Colour(200, 200, 200, 0x28) + Pair(normal, first) +
           Pair(first + 1, first + 2) + Pair(first + 3, 0);
  };
  std::string textured = Bytes({9, 7, 1, 0x2d}) + Bytes({0, 0}) + U16(480 << 6) + Bytes({6, 0}) +
                         U16(0x000A) + Bytes({0, 6, 0, 0, 6, 6, 0, 0}) + Colour(128, 128, 128, 0) +
                         Pair(12, 13) + Pair(14, 15);
  std::string gouraud = Bytes({8, 6, 1, 0x39}) + Colour(0, 0, 0, 0x39) + Colour(240, 0, 0, 0) +
                        Colour(0, 0, 0, 0) + Colour(240, 0, 0, 0) + Pair(16, 17) + Pair(18, 19);
  std::string packets = unlitQuad(0, 255, 0, 0) + unlitQuad(255, 0, 0, 4) + litQuad(0, 8) +
                        textured + gouraud + litQuad(1, 20);
  std::string vertices = Rect(70, 0, 140, 70, 0) + Rect(0, 0, 140, 70, 100) +
                         Rect(0, 70, 140, 80, 0) + Rect(0, 80, 60, 140, 0) +
                         Rect(80, 80, 140, 110, 0) + Rect(80, 110, 140, 140, 0);
  std::string normals = Vector(4096, 0, 0) + Vector(0, 0, -4096);
  uint32_t p = static_cast<uint32_t>(packets.size()), v = static_cast<uint32_t>(vertices.size());
  return Header(1) + Words({28 + p, 24, 28 + p + v, 2, 28, 6, 0}) + packets + vertices + normals;
}

// 8 x 8 4-bit texels at (640, 0), texel (u, v) = CLUT entry (u + v) % 4: transparent, red,
// green, blue.
std::string SceneTexture() {
  TimBlock clut{0, 480, 16, 1, std::vector<uint16_t>(16, 0)};
  clut.words[1] = 0x001F;
  clut.words[2] = 0x03E0;
  clut.words[3] = 0x7C00;
  TimBlock image{640, 0, 2, 8, {}};
  for (int v = 0; v < 8; ++v) {
    for (int word = 0; word < 2; ++word) {
      uint16_t packed = 0;
      for (int i = 0; i < 4; ++i) packed |= ((4 * word + i + v) % 4) << (4 * i);
      image.words.push_back(packed);
    }
  }
  return Tim(8, clut, image);
}

void ExpectSamePixels(const Picture& actual, const Picture& expected) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      Rgb a = actual.At(x, y), e = expected.At(x, y);
      EXPECT_EQ(a, e) << "pixel (" << x << ", " << y << "): " << int(a.r) << " " << int(a.g) << " "
                      << int(a.b) << ", expected " << int(e.r) << " " << int(e.g) << " "
                      << int(e.b);
    }
  }
}

TEST(TmdtoolRender, DrawsTheSceneAsWorkedOutByHand) {
  std::string scene = Scene();
  ASSERT_TRUE(CheckTmd(AsBytes(scene)).Passed());
  platform::MemoryFileSystem files;
  files.Seed("scene.tmd", scene);
  files.Seed("scene.tim", SceneTexture());
  StringSink out;
  std::string err;
  int status = RunTool(
      {"render", "scene.tmd", "out.png", "--tim", "scene.tim", "--size", "16", "--view", "front"},
      files, out, err);
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(err, "");
  ASSERT_TRUE(files.Exists("out.png"));
  ExpectSamePixels(DecodePng(AsBytes(*files.Contents("out.png"))),
                   DecodePng(AsBytes(ReadFile(std::string(TAMROSK2_SOURCE_DIR) +
                                              "/tests/tmdtool/data/render_front.png"))));
}

TEST(TmdtoolRender, TexturedPacketsWithoutTheirImageTakeTheirColour) {
  FrameBuffer empty;
  RenderOptions options;
  options.width = options.height = 16;
  options.view = View::kFront;
  std::string scene = Scene();
  Picture picture = Render(TmdFile(AsBytes(scene)), empty, options);
  for (int y = 9; y <= 14; ++y) {
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(picture.At(x, y), (Rgb{128, 128, 128})) << x << y;
  }
}

TEST(TmdtoolRender, EveryViewSeesTheModelFittedIntoThePicture) {
  // A unit cube's front face (z = 0, facing -Z) and its top face (y = 0, facing -Y), unlit,
  // red and blue: the front view sees red, the top view blue, the iso view both, and the
  // side view has both edge-on.
  std::string packets = Bytes({5, 3, 1, 0x29}) + Colour(255, 0, 0, 0x29) + Pair(0, 1) + Pair(2, 3) +
                        Bytes({5, 3, 1, 0x29}) + Colour(0, 0, 255, 0x29) + Pair(4, 5) + Pair(6, 7);
  std::string vertices = Rect(0, 0, 100, 100, 0) + Vector(0, 0, 100) + Vector(100, 0, 100) +
                         Vector(0, 0, 0) + Vector(100, 0, 0);
  uint32_t p = static_cast<uint32_t>(packets.size());
  std::string file = Header(1) + Words({28 + p, 8, 28 + p + 64, 0, 28, 2, 0}) + packets + vertices;
  ASSERT_TRUE(CheckTmd(AsBytes(file)).Passed());
  FrameBuffer empty;
  auto centre = [&](View view) {
    RenderOptions options;
    options.width = options.height = 32;
    options.view = view;
    return Render(TmdFile(AsBytes(file)), empty, options).At(16, 16);
  };
  EXPECT_EQ(centre(View::kFront), (Rgb{255, 0, 0}));
  EXPECT_EQ(centre(View::kTop), (Rgb{0, 0, 255}));
  // The iso view looks down on the top and at the front: the top face lies above the centre.
  RenderOptions iso;
  iso.width = iso.height = 32;
  Picture picture = Render(TmdFile(AsBytes(file)), empty, iso);
  EXPECT_EQ(picture.At(16, 8), (Rgb{0, 0, 255}));
  EXPECT_EQ(picture.At(12, 24), (Rgb{255, 0, 0}));
  EXPECT_EQ(centre(View::kSide), kBackground);
}

TEST(TmdtoolRender, SemiTransparentPacketsBlendOverWhatLiesBehindThem) {
  // A semi-transparent red quad (mode 0x2b: no texture page, so half and half) in front of an
  // opaque green one, given first: it still blends over the green, and over the background
  // where the green does not reach (its right half).
  std::string packets = Bytes({5, 3, 1, 0x2B}) + Colour(255, 0, 0, 0x2B) + Pair(0, 1) + Pair(2, 3) +
                        Bytes({5, 3, 1, 0x29}) + Colour(0, 200, 0, 0x29) + Pair(4, 5) + Pair(6, 7);
  std::string vertices = Rect(0, 0, 100, 100, 0) + Rect(0, 0, 50, 100, 10);
  uint32_t p = static_cast<uint32_t>(packets.size());
  std::string file = Header(1) + Words({28 + p, 8, 28 + p + 64, 0, 28, 2, 0}) + packets + vertices;
  ASSERT_TRUE(CheckTmd(AsBytes(file)).Passed());
  FrameBuffer empty;
  RenderOptions options;
  options.width = options.height = 32;
  options.view = View::kFront;
  Picture picture = Render(TmdFile(AsBytes(file)), empty, options);
  EXPECT_EQ(picture.At(8, 16), (Rgb{127, 100, 0}));
  EXPECT_EQ(picture.At(24, 16), (Rgb{151, 24, 28}));  // over the background (48, 48, 56)
}

TEST(TmdtoolRaster, EachBlendModeMixesWithThePixelAndLeavesItsDepth) {
  Canvas canvas(5, 1, Rgb{100, 200, 20});
  PixelShader colour = [](const Attributes&) -> std::optional<Rgb> { return Rgb{80, 80, 80}; };
  BlendMode modes[] = {BlendMode::kOpaque, BlendMode::kAverage, BlendMode::kAdd,
                       BlendMode::kSubtract, BlendMode::kAddQuarter};
  for (int x = 0; x < 5; ++x) canvas.FillRectangle(x, 0, 1, 1, 5.0, colour, modes[x]);
  EXPECT_EQ(canvas.picture().At(0, 0), (Rgb{80, 80, 80}));
  EXPECT_EQ(canvas.picture().At(1, 0), (Rgb{90, 140, 50}));
  EXPECT_EQ(canvas.picture().At(2, 0), (Rgb{180, 255, 100}));
  EXPECT_EQ(canvas.picture().At(3, 0), (Rgb{20, 120, 0}));
  EXPECT_EQ(canvas.picture().At(4, 0), (Rgb{120, 220, 40}));
  // The blended pixels kept no depth: an opaque pixel behind them still lands.
  PixelShader black = [](const Attributes&) -> std::optional<Rgb> { return Rgb{0, 0, 0}; };
  canvas.FillRectangle(0, 0, 5, 1, 7.0, black);
  EXPECT_EQ(canvas.picture().At(0, 0), (Rgb{80, 80, 80}));
  EXPECT_EQ(canvas.picture().At(1, 0), (Rgb{0, 0, 0}));
}

TEST(TmdtoolRaster, TrianglesSharingAnEdgeDrawEachPixelOnce) {
  // Two triangles of one square, its diagonal through pixel centres, given the two ways
  // round: a shader that counts calls finds every pixel drawn once.
  Canvas canvas(8, 8, Rgb{});
  int calls = 0;
  PixelShader count = [&](const Attributes&) -> std::optional<Rgb> {
    ++calls;
    return Rgb{255, 255, 255};
  };
  auto at = [](double x, double y) {
    ScreenVertex v;
    v.x = x;
    v.y = y;
    return v;
  };
  // The second triangle lies nearer: a pixel both drew would reach the shader twice.
  auto near = [&](double x, double y) {
    ScreenVertex v = at(x, y);
    v.depth = -1;
    return v;
  };
  canvas.FillTriangle({at(0, 0), at(8, 0), at(0, 8)}, count);
  canvas.FillTriangle({near(8, 8), near(0, 8), near(8, 0)}, count);
  EXPECT_EQ(calls, 64);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.picture().At(x, y), (Rgb{255, 255, 255}));
  }
}

TEST(TmdtoolRaster, NearerPixelsWinAndTransparentOnesLeaveWhatIsBehind) {
  Canvas canvas(4, 1, Rgb{1, 2, 3});
  PixelShader red = [](const Attributes&) -> std::optional<Rgb> { return Rgb{255, 0, 0}; };
  PixelShader green = [](const Attributes&) -> std::optional<Rgb> { return Rgb{0, 255, 0}; };
  PixelShader none = [](const Attributes&) -> std::optional<Rgb> { return std::nullopt; };
  canvas.FillRectangle(0, 0, 2, 1, 5.0, red);
  canvas.FillRectangle(1, 0, 2, 1, 9.0, green);  // behind the red at pixel 1
  canvas.FillRectangle(0, 0, 4, 1, 1.0, none);   // nearest, but draws nothing
  EXPECT_EQ(canvas.picture().At(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(canvas.picture().At(1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(canvas.picture().At(2, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(canvas.picture().At(3, 0), (Rgb{1, 2, 3}));
}

TEST(TmdtoolPng, WritesWhatItReadsBack) {
  Picture picture;
  picture.width = 3;
  picture.height = 2;
  picture.rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252, 0, 0, 0, 255, 255, 255};
  std::vector<uint8_t> png = EncodePng(picture);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(DecodePng(png).rgb, picture.rgb);
  Failure refused = FailureOf([] { DecodePng(AsBytes("not a picture")); });
  EXPECT_EQ(refused.exitStatus, kExitFailedCheck);
  EXPECT_FALSE(refused.sentence.empty());
}

}  // namespace
}  // namespace tamrosk2::tmdtool

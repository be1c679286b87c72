// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG files read as RGBA: a baseline and a progressive file of the same coefficients give the
// same opaque pixels, damaged data that libjpeg-turbo makes up for decodes, and a decoding that
// it stops before the end is refused, though TurboJPEG reports it as a warning.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tmdtool/failure_of.h"
#include "tmdtool/image/jpeg_codec.h"

namespace tamrosk2::tmdtool {
namespace {

using testing::FailureOf;

auto AcceptAll = [](int, int) { return std::string(); };

// A 16 x 12 image of colours that change from pixel to pixel, compressed with `flags`
// (baseline without any).
std::vector<uint8_t> JpegFile(int flags) {
  const int width = 16, height = 12;
  std::vector<uint8_t> rgb(width * height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 13 + i / 48 * 31);
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 80,
                        flags),
            0)
      << tjGetErrorStr2(handle);
  std::vector<uint8_t> file(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return file;
}

bool Opaque(const RgbaImage& image) {
  for (size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255) return false;
  }
  return true;
}

TEST(TmdtoolJpeg, BaselineAndProgressiveFilesGiveTheSamePixels) {
  std::vector<uint8_t> baseline = JpegFile(0), progressive = JpegFile(TJFLAG_PROGRESSIVE);
  ASSERT_NE(baseline, progressive);
  RgbaImage want = DecodeJpegRgba(baseline, AcceptAll);
  EXPECT_EQ(want.width, 16);
  EXPECT_EQ(want.height, 12);
  EXPECT_TRUE(Opaque(want));
  EXPECT_FALSE(want.Indexed());
  EXPECT_EQ(DecodeJpegRgba(progressive, AcceptAll).rgba, want.rgba);
}

TEST(TmdtoolJpeg, ADecodingThatEndsEarlyIsRefused) {
  // Cut in its image data: libjpeg-turbo warns, makes up the rest, and the file decodes.
  std::vector<uint8_t> baseline = JpegFile(0);
  ASSERT_GT(baseline.size(), 200u);
  baseline.erase(baseline.end() - 40, baseline.end());
  EXPECT_TRUE(Opaque(DecodeJpegRgba(baseline, AcceptAll)));
  // Two stray bytes (a warning), then a marker libjpeg-turbo does not know in place of the
  // second scan of a progressive file (an error that ends the decoding before any row).
  std::vector<uint8_t> damaged = JpegFile(TJFLAG_PROGRESSIVE);
  const uint8_t scan[] = {0xFF, 0xDA};
  auto first = std::search(damaged.begin(), damaged.end(), scan, scan + 2);
  auto second = std::search(first + 2, damaged.end(), scan, scan + 2);
  ASSERT_NE(second, damaged.end());
  second = damaged.insert(second, {0x00, 0x00});
  second[3] = 0xB0;
  Failure refused = FailureOf([&] { DecodeJpegRgba(damaged, AcceptAll); });
  EXPECT_EQ(refused.exitStatus, kExitFailedCheck);
  EXPECT_EQ(refused.sentence, "Unsupported marker type 0xb0");
}

}  // namespace
}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool's texture readers over arbitrary bytes: the TIM decoder (a file read back from its
// own encoding is the same file; every CLUT row decodes), the PNG reader of every colour type,
// bit depth and interlacing, and the JPEG reader of baseline and progressive files, where
// tmdtool is built with its importer (what they decode converts to a TIM image whose pixels
// decode to the colours the encoder's rules give).
#include <algorithm>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "tmdtool/image/png_codec.h"
#ifdef TAMROSK2_FUZZ_JPEG
#include "tmdtool/image/jpeg_codec.h"
#endif
#include "tmdtool/tim/placement.h"
#include "tmdtool/tim/tim_encoder.h"
#include "tmdtool/tim/tim_file.h"
#include "tmdtool_outcome.h"

namespace {

using namespace tamrosk2::tmdtool;
using tamrosk2::fuzz::Attempt;

void AsTim(std::span<const uint8_t> bytes) {
  auto read = Attempt([&] { return DecodeTim(bytes); });
  if (!read.value) {
    TAMROSK2_FUZZ_CHECK(!read.refusal.empty(), "a refused file has a reason");
    return;
  }
  const TimFile& tim = *read.value;
  std::vector<uint8_t> again = EncodeTim(tim);
  auto back = Attempt([&] { return DecodeTim(again); });
  TAMROSK2_FUZZ_CHECK(back.value.has_value(), "an encoded file decodes: " + back.refusal);
  TAMROSK2_FUZZ_CHECK(back.value->flags == (tim.flags | (tim.clut ? 8u : 0u)), "the flags return");
  TAMROSK2_FUZZ_CHECK(back.value->image.words == tim.image.words, "the image words return");
  TAMROSK2_FUZZ_CHECK(back.value->clut.has_value() == tim.clut.has_value(), "the CLUT returns");
  CheckPlacement(tim, false);
  int rows = tim.clut ? std::min<int>(tim.clut->height, 3) : 1;
  for (int row = -1; row <= rows; ++row) {
    std::optional<RgbaImage> image = Attempt([&] { return DecodeTimImage(tim, row); }).value;
    if (!image) continue;
    TAMROSK2_FUZZ_CHECK(image->rgba.size() == image->PixelCount() * 4, "whole pixels");
    TAMROSK2_FUZZ_CHECK(image->width == tim.Width(), "the image's width in texels");
  }
}

// Small images only: each input must take milliseconds.
std::string SmallOnly(int64_t width, int64_t height) {
  return width * height > 4096 ? "too large" : "";
}

// A decoded image converts to TIM at auto and 4-bit depth, an exact conversion decoding to the
// colour of every pixel's word.
void ConvertsToTim(const RgbaImage& image) {
  TAMROSK2_FUZZ_CHECK(image.rgba.size() == image.PixelCount() * 4, "whole pixels");
  for (TimDepth depth : {TimDepth::kAuto, TimDepth::k4Bit}) {
    TimEncodeOptions options;
    options.depth = depth;
    auto encoded = Attempt([&] { return EncodeTimImage(image, options); });
    TAMROSK2_FUZZ_CHECK(encoded.value.has_value(), encoded.refusal);
    const TimEncoding& encoding = *encoded.value;
    auto decoded = Attempt([&] { return DecodeTimImage(encoding.tim, 0); });
    TAMROSK2_FUZZ_CHECK(decoded.value.has_value(), decoded.refusal);
    const RgbaImage& pixels = *decoded.value;
    TAMROSK2_FUZZ_CHECK(pixels.width == image.width + encoding.paddedTexels, "padded width");
    if (encoding.quantised) continue;
    // Exact: every pixel decodes to the colour of its word.
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint8_t want[4];
        ColourToRgba(ColourWord(image.At(x, y), options.alphaThreshold, false), want);
        TAMROSK2_FUZZ_CHECK(std::equal(want, want + 4, pixels.At(x, y)), "exact colours");
      }
    }
  }
}

void AsPng(std::span<const uint8_t> bytes) {
  auto small = [](const PngHeader& header) { return SmallOnly(header.width, header.height); };
  std::optional<RgbaImage> image = Attempt([&] { return DecodePngRgba(bytes, small); }).value;
  if (!image) return;
  if (image->Indexed()) {
    TAMROSK2_FUZZ_CHECK(image->indices.size() == image->PixelCount(), "an index a pixel");
    TAMROSK2_FUZZ_CHECK(image->PaletteSize() <= 256, "at most 256 entries");
  }
  ConvertsToTim(*image);
}

#ifdef TAMROSK2_FUZZ_JPEG
// As the importer reads a texture: a JPEG file is one that starts like one.
void AsJpeg(std::span<const uint8_t> bytes) {
  if (!LooksLikeJpeg(bytes)) return;
  std::optional<RgbaImage> image = Attempt([&] { return DecodeJpegRgba(bytes, SmallOnly); }).value;
  if (!image) return;
  TAMROSK2_FUZZ_CHECK(!image->Indexed(), "no palette");
  for (size_t i = 3; i < image->rgba.size(); i += 4) {
    TAMROSK2_FUZZ_CHECK(image->rgba[i] == 255, "every pixel opaque");
  }
  ConvertsToTim(*image);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  AsTim(bytes);
  AsPng(bytes);
#ifdef TAMROSK2_FUZZ_JPEG
  AsJpeg(bytes);
#endif
  return 0;
}

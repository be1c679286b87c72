// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool's texture readers over arbitrary bytes: the TIM decoder (a file read back from its
// own encoding is the same file; every CLUT row decodes) and the PNG reader (what it decodes
// converts to a TIM image whose pixels decode to the colours the encoder's rules give).
#include <algorithm>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "tmdtool/image/png_codec.h"
#include "tmdtool/tim/placement.h"
#include "tmdtool/tim/tim_encoder.h"
#include "tmdtool/tim/tim_file.h"
#include "tmdtool/util/failure.h"

namespace {

using namespace tamrosk2::tmdtool;

void AsTim(std::span<const uint8_t> bytes) {
  std::string error;
  std::optional<TimFile> tim = SentenceOnFailure(error, [&] { return DecodeTim(bytes); });
  if (!tim) {
    TAMROSK2_FUZZ_CHECK(!error.empty(), "a refused file has a reason");
    return;
  }
  std::vector<uint8_t> again = EncodeTim(*tim);
  std::optional<TimFile> back = SentenceOnFailure(error, [&] { return DecodeTim(again); });
  TAMROSK2_FUZZ_CHECK(back.has_value(), "an encoded file decodes");
  TAMROSK2_FUZZ_CHECK(back->flags == (tim->flags | (tim->clut ? 8u : 0u)), "the flags return");
  TAMROSK2_FUZZ_CHECK(back->image.words == tim->image.words, "the image words return");
  TAMROSK2_FUZZ_CHECK(back->clut.has_value() == tim->clut.has_value(), "the CLUT returns");
  CheckPlacement(*tim, false);
  int rows = tim->clut ? std::min<int>(tim->clut->height, 3) : 1;
  for (int row = -1; row <= rows; ++row) {
    std::optional<RgbaImage> image =
        SentenceOnFailure(error, [&] { return DecodeTimImage(*tim, row); });
    if (!image) continue;
    TAMROSK2_FUZZ_CHECK(image->rgba.size() == image->PixelCount() * 4, "whole pixels");
    TAMROSK2_FUZZ_CHECK(image->width == tim->Width(), "the image's width in texels");
  }
}

void AsPng(std::span<const uint8_t> bytes) {
  std::string error;
  // Small images only: each input must take milliseconds.
  std::optional<RgbaImage> image = SentenceOnFailure(error, [&] {
    return DecodePngRgba(bytes, [](const PngHeader& header) {
      return int64_t{header.width} * header.height > 4096 ? "too large" : "";
    });
  });
  if (!image) return;
  TAMROSK2_FUZZ_CHECK(image->rgba.size() == image->PixelCount() * 4, "whole pixels");
  if (image->Indexed()) {
    TAMROSK2_FUZZ_CHECK(image->indices.size() == image->PixelCount(), "an index a pixel");
    TAMROSK2_FUZZ_CHECK(image->PaletteSize() <= 256, "at most 256 entries");
  }
  for (TimDepth depth : {TimDepth::kAuto, TimDepth::k4Bit}) {
    TimEncodeOptions options;
    options.depth = depth;
    std::optional<TimEncoding> encoding =
        SentenceOnFailure(error, [&] { return EncodeTimImage(*image, options); });
    TAMROSK2_FUZZ_CHECK(encoding.has_value(), error);
    std::optional<RgbaImage> decoded =
        SentenceOnFailure(error, [&] { return DecodeTimImage(encoding->tim, 0); });
    TAMROSK2_FUZZ_CHECK(decoded.has_value(), error);
    TAMROSK2_FUZZ_CHECK(decoded->width == image->width + encoding->paddedTexels, "padded width");
    if (encoding->quantised) continue;
    // Exact: every pixel decodes to the colour of its word.
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        uint8_t want[4];
        ColourToRgba(ColourWord(image->At(x, y), options.alphaThreshold, false), want);
        TAMROSK2_FUZZ_CHECK(std::equal(want, want + 4, decoded->At(x, y)), "exact colours");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  AsTim(bytes);
  AsPng(bytes);
  return 0;
}

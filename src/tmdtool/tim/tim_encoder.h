// SPDX-License-Identifier: GPL-3.0-or-later
// An RGBA image as a TIM file: its colours as 15-bit words, the depth chosen or given, the
// CLUT built in a fixed order (or quantised with libimagequant when the colours do not fit),
// and the image and CLUT placed where the caller asks.
//
// Colour words: each 8-bit channel becomes 5 bits as c >> 3 (so both common expansions of a
// 5-bit value, v << 3 and (v << 3) | (v >> 2), come back as v), red in bits 0-4, green 5-9,
// blue 10-14. A pixel whose alpha is below the threshold is transparent, the word 0x0000; an
// opaque pixel whose colour is black becomes 0x8000 so that it stays visible; with `stp` every
// opaque word has bit 15 set.
#pragma once

#include <cstdint>
#include <string>

#include "tmdtool/image/rgba_image.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

enum class TimDepth : uint8_t { kAuto, k4Bit, k8Bit, k16Bit, k24Bit };

struct TimEncodeOptions {
  // kAuto: the smallest depth that holds the image exactly (at most 16 distinct words 4-bit,
  // at most 256 8-bit, else 16-bit; an indexed image by its palette's size). An explicit 4 or
  // 8 quantises when the colours do not fit. 24-bit keeps 8-bit channels and drops alpha.
  TimDepth depth = TimDepth::kAuto;
  uint16_t imageX = 640, imageY = 0;  // the image's frame-buffer position (X in words)
  uint16_t clutX = 0, clutY = 480;    // the CLUT's
  int alphaThreshold = 128;
  bool stp = false;
  bool dither = false;  // when quantising
};

struct TimEncoding {
  TimFile tim;
  // Distinct texel values: the CLUT entries in use (the transparent one included), or the
  // distinct colours of a 16-bit or 24-bit image.
  int colours = 0;
  bool quantised = false;
  int sourceColours = 0;  // when quantised: the distinct colour words before
  // Texels added at the right of every row (repeating its last texel) to fill the last word
  // of a 4-bit or 8-bit row.
  int paddedTexels = 0;
};

// The colour word of one RGBA pixel. Never fails.
uint16_t ColourWord(const uint8_t* rgba, int alphaThreshold, bool stp);

// The image as a TIM file. With a CLUT: one row of 16 or 256 entries, the transparent entry
// first where any pixel is transparent, then the other words in the order in which they first
// appear, row by row from the top, the unused entries 0x0000; an indexed image keeps its
// indices and palette order instead; quantised entries keep the transparent one at index 0.
// Placement is not checked here (see CheckPlacement). Throws Failure (util/failure.h, status 1)
// for an empty image, one too large for a TIM block (65535 words a side) or one the quantiser
// refuses, and std::bad_alloc when memory runs out.
TimEncoding EncodeTimImage(const RgbaImage& image, const TimEncodeOptions& options);

}  // namespace tamrosk2::tmdtool

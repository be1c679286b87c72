// SPDX-License-Identifier: GPL-3.0-or-later
// The 1024 x 512 frame buffer of 16-bit words that textures live in, filled from TIM images
// at the positions their blocks give, and the texel look-up of a texture page through its CLUT.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/records.h"
#include "format/rgb.h"
#include "format/tim_format.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// A 15-bit colour word as 8-bit red, green and blue (each 5-bit value v becomes
// v * 8 + v / 4, so 31 is 255). Never fails.
Rgb ExpandColour(uint16_t word);

class FrameBuffer {
 public:
  // All words 0 and none filled. Never fails (it takes 1.5 MB).
  FrameBuffer();

  // Fills the word at (x, y); positions past the right or bottom edge wrap around, as on the
  // frame buffer itself. Never fails.
  void Set(int x, int y, uint16_t word) {
    words_[Index(x, y)] = word;
    loaded_[Index(x, y)] = 1;
  }

  // The word at (x, y), and whether a block filled it (0 and false where none did); positions
  // wrap around like those of Set. Never fail.
  uint16_t Word(int x, int y) const { return words_[Index(x, y)]; }
  bool Loaded(int x, int y) const { return loaded_[Index(x, y)] != 0; }

 private:
  static size_t Index(int x, int y) {
    return static_cast<size_t>(y & (kFrameBufferHeight - 1)) * kFrameBufferWidth +
           static_cast<size_t>(x & (kFrameBufferWidth - 1));
  }
  std::vector<uint16_t> words_;
  std::vector<uint8_t> loaded_;
};

// What one texel of a texture page looks like.
struct Texel {
  enum class State : uint8_t { kNotLoaded, kTransparent, kColour };
  State state = State::kNotLoaded;
  Rgb colour;
};

// Texel (u, v) of `page`: 4-bit and 8-bit pages index the CLUT at `clut`, 16-bit pages hold
// the colour itself. Colour word 0 is transparent. kNotLoaded when no TIM image filled the
// words it needs. Never fails.
Texel SampleTexel(const FrameBuffer& frameBuffer, const TexturePage& page, const ClutPosition& clut,
                  int u, int v);

// Loads the CLUT block (if any) and the image block of a TIM file into the frame buffer, at
// the positions their headers give. Never fails.
void LoadTim(const TimFile& tim, FrameBuffer& frameBuffer);

// Decodes a whole TIM file and loads it. Throws DecodeTim's Failure, loading nothing, for
// bytes that are not a TIM image.
void LoadTim(std::span<const uint8_t> bytes, FrameBuffer& frameBuffer);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// A colour as three bytes: the colour fields of a packet (red in the low byte of its word,
// then green, then blue), what a 15-bit frame-buffer colour expands to, and a pixel of an RGB
// picture.
#pragma once

#include <compare>
#include <cstdint>

namespace tamrosk2 {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  auto operator<=>(const Rgb&) const = default;
};

}  // namespace tamrosk2

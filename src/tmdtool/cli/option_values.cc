// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/cli/option_values.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tamrosk2::tmdtool {
namespace {

// Reads each option value by cutting its text at the separators and handing the pieces to
// ParseInt, which applies the range for that piece. Split insists on an exact number of pieces and
// ParseInt on using a piece to its end, so a stray separator, space or unit makes the whole value
// fail. Parsers that fill the caller's variables assign them only after every piece has passed.
constexpr int kMaxSide = 4096;
constexpr long long kMaxPixels = 16LL << 20;

// `text` cut at every `separator` into exactly N pieces; nullopt for more or fewer.
template <size_t N>
std::optional<std::array<std::string_view, N>> Split(std::string_view text, char separator) {
  std::array<std::string_view, N> pieces;
  for (size_t i = 0; i + 1 < N; ++i) {
    // An empty piece is let through here and refused later by ParseInt: ",5" gives "" and "5".
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    pieces[i] = text.substr(0, at);
    text.remove_prefix(at + 1);
  }
  // What is left must hold no further separator: with N = 2, "1,2,3" leaves "2,3" and fails.
  if (text.find(separator) != std::string_view::npos) return std::nullopt;
  pieces[N - 1] = text;
  return pieces;
}

}  // namespace

std::optional<int> ParseInt(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12a" is caught by `end`, while an
  // empty text or a number too big for int sets `error`.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseScale(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan" as numbers, hence the isfinite test.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

bool ParseSize(std::string_view text, RenderOptions& render) {
  // Without an 'x' both sides are the same text: "512" gives 512 by 512.
  std::array<std::string_view, 2> sides = {text, text};
  if (text.find('x') != std::string_view::npos) {
    std::optional<std::array<std::string_view, 2>> split = Split<2>(text, 'x');
    if (!split) return false;
    sides = *split;
  }
  std::optional<int> width = ParseInt(sides[0], 1, kMaxSide);
  std::optional<int> height = ParseInt(sides[1], 1, kMaxSide);
  // 4096 x 4096 is 16777216, exactly kMaxPixels, and passes.
  if (!width || !height || static_cast<long long>(*width) * *height > kMaxPixels) return false;
  render.width = *width;
  render.height = *height;
  return true;
}

bool ParsePosition(std::string_view text, uint16_t& x, uint16_t& y) {
  std::optional<std::array<std::string_view, 2>> xy = Split<2>(text, ',');
  if (!xy) return false;
  std::optional<int> px = ParseInt((*xy)[0], 0, kFrameBufferWidth - 1);
  std::optional<int> py = ParseInt((*xy)[1], 0, kFrameBufferHeight - 1);
  if (!px || !py) return false;
  x = static_cast<uint16_t>(*px);
  y = static_cast<uint16_t>(*py);
  return true;
}

std::optional<FrameRect> ParseRegion(std::string_view text) {
  std::optional<std::array<std::string_view, 4>> parts = Split<4>(text, ',');
  if (!parts) return std::nullopt;
  std::optional<int> x = ParseInt((*parts)[0], 0, kFrameBufferWidth - 1);
  std::optional<int> y = ParseInt((*parts)[1], 0, kFrameBufferHeight - 1);
  std::optional<int> width = ParseInt((*parts)[2], 1, kFrameBufferWidth);
  std::optional<int> height = ParseInt((*parts)[3], 1, kFrameBufferHeight);
  if (!x || !y || !width || !height) return std::nullopt;
  FrameRect region{*x, *y, *width, *height};
  // Numbers in range on their own can still make a rectangle that sticks out: the last column with
  // a width of 2 does.
  if (!region.InsideFrameBuffer()) return std::nullopt;
  return region;
}

std::optional<FrameRect> ParseDisplay(std::string_view text) {
  uint16_t x = 0, y = 0;
  // Stays the whole text unless an '@' cuts it: "320x240@0,256" gives the size "320x240" and the
  // position "0,256". Without one, x and y keep their 0.
  std::string_view size = text;
  if (text.find('@') != std::string_view::npos) {
    std::optional<std::array<std::string_view, 2>> at = Split<2>(text, '@');
    if (!at || !ParsePosition((*at)[1], x, y)) return std::nullopt;
    size = (*at)[0];
  }
  // A single number is refused here, unlike in ParseSize.
  std::optional<std::array<std::string_view, 2>> sides = Split<2>(size, 'x');
  if (!sides) return std::nullopt;
  std::optional<int> width = ParseInt((*sides)[0], 1, kFrameBufferWidth);
  std::optional<int> height = ParseInt((*sides)[1], 1, kFrameBufferHeight);
  if (!width || !height) return std::nullopt;
  FrameRect rect{x, y, *width, *height};
  if (!rect.InsideFrameBuffer()) return std::nullopt;
  return rect;
}

std::optional<TimDepth> ParseDepth(std::string_view text) {
  if (text == "auto") return TimDepth::kAuto;
  if (text == "4") return TimDepth::k4Bit;
  if (text == "8") return TimDepth::k8Bit;
  if (text == "16") return TimDepth::k16Bit;
  if (text == "24") return TimDepth::k24Bit;
  return std::nullopt;
}

}  // namespace tamrosk2::tmdtool

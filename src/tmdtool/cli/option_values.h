// SPDX-License-Identifier: GPL-3.0-or-later
// The values that tmdtool's options take, read from their text: numbers, sizes, positions and
// rectangles of the frame buffer, depths. Each reads the whole text or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tmdtool/render/render.h"
#include "tmdtool/tim/placement.h"
#include "tmdtool/tim/tim_encoder.h"

namespace tamrosk2::tmdtool {

// A whole decimal integer from `low` to `high`. nullopt for anything else.
std::optional<int> ParseInt(std::string_view text, int low, int high);

// A real number, finite and above 0 (--scale). nullopt for anything else.
std::optional<double> ParseScale(std::string_view text);

// "N" for N x N, or "WxH": each side from 1 to 4096, 16777216 pixels at most (a picture and its
// depth buffer take under 200 MB). False, leaving `render` as it was, for anything else.
bool ParseSize(std::string_view text, RenderOptions& render);

// "X,Y" inside the frame buffer. False, leaving `x` and `y` as they were, for anything else.
bool ParsePosition(std::string_view text, uint16_t& x, uint16_t& y);

// "X,Y,W,H": a rectangle of at least one word inside the frame buffer. nullopt otherwise.
std::optional<FrameRect> ParseRegion(std::string_view text);

// "WxH" at 0,0 or "WxH@X,Y", inside the frame buffer. nullopt otherwise.
std::optional<FrameRect> ParseDisplay(std::string_view text);

// "4", "8", "16", "24" or "auto". nullopt otherwise.
std::optional<TimDepth> ParseDepth(std::string_view text);

}  // namespace tamrosk2::tmdtool

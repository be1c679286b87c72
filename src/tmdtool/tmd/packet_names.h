// SPDX-License-Identifier: GPL-3.0-or-later
// The words tmdtool's reports use for what a packet is: its kind, its shading, its blending
// and its mode code, in English.
#pragma once

#include <cstdint>
#include <string>

#include "format/packet_decoder.h"

namespace tamrosk2::tmdtool {

// "triangle", "quadrilateral", "line", "sprite" or "unknown". Never fails.
const char* KindName(PolygonKind kind);

// "flat" or "Gouraud" for polygons and lines, "none" for sprites and unknown kinds. Never
// fails.
const char* ShadingName(const ModeTraits& traits);

// "half the background plus half the primitive" and the like; "opaque". Never fails.
const char* BlendModeName(BlendMode mode);

// "flat textured quadrilateral, lit", "line, two colours", "sprite, 16 x 16", each followed by
// ", semi-transparent" where bit 1 is set, or "unknown mode". Never fails.
std::string DescribeModeText(uint8_t mode);

}  // namespace tamrosk2::tmdtool

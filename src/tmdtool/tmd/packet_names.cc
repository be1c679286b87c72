// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tmd/packet_names.h"

namespace tamrosk2::tmdtool {

// Turns decoded packet traits and blend modes into English words through plain switches, with no
// shared state. DescribeModeText() is the one that starts from a raw mode code: it has
// DescribeMode() split the bits and takes a polygon's noun from KindName(). Enum values without a
// word of their own leave the switch for the default at the end.
const char* KindName(PolygonKind kind) {
  switch (kind) {
    case PolygonKind::kTriangle:
      return "triangle";
    case PolygonKind::kQuadrilateral:
      return "quadrilateral";
    case PolygonKind::kLine:
      return "line";
    case PolygonKind::kSprite:
      return "sprite";
    case PolygonKind::kUnknown:
      break;
  }
  return "unknown";
}

const char* ShadingName(const ModeTraits& traits) {
  if (traits.kind == PolygonKind::kSprite || traits.kind == PolygonKind::kUnknown) {
    return "none";
  }
  return traits.gouraud ? "Gouraud" : "flat";
}

const char* BlendModeName(BlendMode mode) {
  switch (mode) {
    case BlendMode::kOpaque:
      break;
    case BlendMode::kAverage:
      return "half the background plus half the primitive";
    case BlendMode::kAdd:
      return "the background plus the primitive";
    case BlendMode::kSubtract:
      return "the background minus the primitive";
    case BlendMode::kAddQuarter:
      return "the background plus a quarter of the primitive";
  }
  return "opaque";
}

std::string DescribeModeText(uint8_t mode) {
  ModeTraits t = DescribeMode(mode);
  std::string text;
  switch (t.kind) {
    case PolygonKind::kTriangle:
    case PolygonKind::kQuadrilateral:
      // Mode 0x24 has the polygon kind and bit 2 set, so it gives "flat textured triangle, lit".
      text = std::string(t.gouraud ? "Gouraud " : "flat ") + (t.textured ? "textured " : "") +
             KindName(t.kind) + (t.lit ? ", lit" : ", unlit");
      break;
    case PolygonKind::kLine:
      text = t.gouraud ? "line, two colours" : "line, one colour";
      break;
    case PolygonKind::kSprite:
      // Side 0 marks the free size, whose width and height are in the packet body and not in the
      // mode code.
      text = t.spriteSide == 0
                 ? "sprite, free size"
                 : "sprite, " + std::to_string(t.spriteSide) + " x " + std::to_string(t.spriteSide);
      break;
    case PolygonKind::kUnknown:
      // Leaves before the suffix below, so an undefined code with bit 1 set stays plain "unknown
      // mode".
      return "unknown mode";
  }
  if (t.semiTransparent) text += ", semi-transparent";
  return text;
}

}  // namespace tamrosk2::tmdtool

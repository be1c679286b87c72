// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/placement.h"

#include <algorithm>

#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {
namespace {

// A rectangle's reach along one axis: it starts at `start` and takes `length` of `unit`, where
// `limit` is the edge.
struct Reach {
  const char* name;  // "X", "dU"
  // 64 bits wide, so that adding large sizes from PastFrameBufferEdge does not overflow.
  int64_t start, length;
  const char* unit;  // "words", "lines"
  int64_t limit;
  // The sum is the first position after the rectangle, so 1000 + 24 = 1024 still fits a limit of
  // 1024.
  bool Past() const { return start + length > limit; }
  // "X 1000 + 25 words = 1025 > 1024". Never fails.
  std::string Sum() const {
    return std::string(name) + " " + std::to_string(start) + " + " + std::to_string(length) + " " +
           unit + " = " + std::to_string(start + length) + " > " + std::to_string(limit);
  }
};

// "the right edge of AREA (X 1000 + 25 words = 1025 > 1024)", the bottom edge or both, as
// they are crossed; an empty string when neither is.
std::string EdgesCrossed(const Reach& across, const Reach& down, const std::string& area) {
  // This case has to come first, or a rectangle past both edges would be reported for the right
  // one only.
  if (across.Past() && down.Past()) {
    return "the right and bottom edges of " + area + " (" + across.Sum() + ", " + down.Sum() + ")";
  }
  if (across.Past()) return "the right edge of " + area + " (" + across.Sum() + ")";
  if (down.Past()) return "the bottom edge of " + area + " (" + down.Sum() + ")";
  return {};
}

// The words two overlapping rectangles share.
FrameRect Intersection(const FrameRect& a, const FrameRect& b) {
  // The rectangles must overlap, or the width or height comes out zero or negative. For 0,0 64x64
  // and 48,32 32x64 the corner is 48,32 and the size 64 - 48 = 16 by 64 - 32 = 32.
  int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return FrameRect{x, y, std::min(a.x + a.width, b.x + b.width) - x,
                   std::min(a.y + a.height, b.y + b.height) - y};
}

}  // namespace

std::string FrameRect::Text() const {
  return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
         std::to_string(height);
}

// The width is in frame-buffer words, not texels: a 4-bit image 256 texels wide is 64 words here.
FrameRect ImageRect(const TimFile& tim) {
  return FrameRect{tim.image.x, tim.image.y, tim.image.width, tim.image.height};
}

std::optional<FrameRect> ClutRect(const TimFile& tim) {
  if (!tim.clut) return std::nullopt;
  return FrameRect{tim.clut->x, tim.clut->y, tim.clut->width, tim.clut->height};
}

bool TextureCrossesPage(const TimFile& tim) {
  if (tim.Mode() == PixelMode::k24Bit) return false;
  PageOffset offset = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
  // Measured from the image's corner within its page: at du = 200, 56 texels reach exactly 256 and
  // fit, while 64 reach 264 and cross.
  return offset.du + PageTexels(tim) > 256 || offset.dv + tim.Height() > 256;
}

std::string PastFrameBufferEdge(int64_t x, int64_t y, int64_t width, int64_t height) {
  std::string edges =
      EdgesCrossed({"X", x, width, "words", kFrameBufferWidth},
                   {"Y", y, height, "lines", kFrameBufferHeight}, "the 1024 x 512 frame buffer");
  // The empty string is passed on without the prefix, because CheckPlacement takes an empty result
  // to mean the rectangle fits.
  return edges.empty() ? edges : "runs past " + edges;
}

// Rules are tried in a fixed order and the first one broken is returned: image edges, CLUT edges,
// CLUT alignment, overlap, then the page. A TIM file without a CLUT skips the middle three.
std::string CheckPlacement(const TimFile& tim, bool allowPageCross) {
  FrameRect image = ImageRect(tim);
  if (std::string past = PastFrameBufferEdge(image.x, image.y, image.width, image.height);
      !past.empty()) {
    return "the image (" + image.Text() + " words) " + past;
  }
  if (std::optional<FrameRect> clut = ClutRect(tim)) {
    if (std::string past = PastFrameBufferEdge(clut->x, clut->y, clut->width, clut->height);
        !past.empty()) {
      return "the CLUT (" + clut->Text() + " words) " + past;
    }
    if (clut->x % 16 != 0) {
      // Integer division rounds down, so X = 40 gives 32, and the message offers 32 and 48.
      int below = clut->x / 16 * 16;
      return "the CLUT's X (" + std::to_string(clut->x) +
             ") is not a multiple of 16, as a CLUT id counts X in steps of 16 words (the "
             "nearest are " +
             std::to_string(below) + " and " + std::to_string(below + 16) + ")";
    }
    // Intersection may be called here only because Overlaps has just held.
    if (clut->Overlaps(image)) {
      return "the CLUT (" + clut->Text() + " words) overlaps the image (" + image.Text() +
             " words) in the words " + Intersection(*clut, image).Text() +
             "; a CLUT must lie clear of the image";
    }
  }
  // `allowPageCross` waives this rule alone; the ones above apply either way.
  if (!allowPageCross && TextureCrossesPage(tim)) {
    // EdgesCrossed compares the same sums with 256 as TextureCrossesPage did, so it names at least
    // one edge and the sentence is complete.
    PageOffset offset = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
    return "the image (" + std::to_string(tim.Width()) + "x" + std::to_string(tim.Height()) +
           " texels from texel " + std::to_string(offset.du) + "," + std::to_string(offset.dv) +
           " of texture page " + Hex(TexturePageId(tim.Mode(), tim.image.x, tim.image.y), 4) +
           ") crosses " +
           EdgesCrossed({"dU", offset.du, PageTexels(tim), "texels", 256},
                        {"dV", offset.dv, tim.Height(), "lines", 256}, "its 256 x 256-texel page");
  }
  return {};
}

}  // namespace tamrosk2::tmdtool

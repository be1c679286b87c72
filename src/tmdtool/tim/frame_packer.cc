// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/tim/frame_packer.h"

#include <algorithm>
#include <numeric>

namespace tamrosk2::tmdtool {
namespace {

// The frame buffer's words, taken or free, with a summed-area table to ask about a rectangle.
class Occupancy {
 public:
  Occupancy() : taken_(size_t(kFrameBufferWidth) * kFrameBufferHeight, 0) { Sum(); }

  void Take(int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row) {
      std::fill_n(taken_.begin() + Index(x, row), width, 1);
    }
    Sum();
  }

  bool Free(int x, int y, int width, int height) const {
    auto at = [&](int col, int row) { return sums_[size_t(row) * (kFrameBufferWidth + 1) + col]; };
    return at(x + width, y + height) - at(x, y + height) - at(x + width, y) + at(x, y) == 0;
  }

 private:
  static size_t Index(int x, int y) { return size_t(y) * kFrameBufferWidth + size_t(x); }

  void Sum() {
    sums_.assign(size_t(kFrameBufferWidth + 1) * (kFrameBufferHeight + 1), 0);
    for (int y = 0; y < kFrameBufferHeight; ++y) {
      int row = 0;
      for (int x = 0; x < kFrameBufferWidth; ++x) {
        row += taken_[Index(x, y)];
        sums_[size_t(y + 1) * (kFrameBufferWidth + 1) + x + 1] =
            sums_[size_t(y) * (kFrameBufferWidth + 1) + x + 1] + row;
      }
    }
  }

  std::vector<uint8_t> taken_;
  std::vector<int32_t> sums_;
};

}  // namespace

std::optional<PackResult> PackFrameBuffer(const std::vector<PackItem>& items,
                                          const FrameRect& region, size_t& failed) {
  PackResult result;
  result.places.resize(items.size());
  // Largest first: the small ones fill the gaps the large ones leave.
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return items[a].words * items[a].height > items[b].words * items[b].height;
  });

  // CLUTs: rows from the region's bottom up, each CLUT at a multiple of 16 words, the
  // 256-entry ones first.
  std::vector<size_t> clutOrder = order;
  std::stable_sort(clutOrder.begin(), clutOrder.end(),
                   [&](size_t a, size_t b) { return items[a].clutEntries > items[b].clutEntries; });
  int left = (region.x + 15) / 16 * 16, right = region.x + region.width;
  int cursor = right;  // the next free word of the current row; right: no row yet
  for (size_t i : clutOrder) {
    int entries = items[i].clutEntries;
    if (entries == 0) continue;
    if (cursor + entries > right) {
      ++result.clutRows;
      cursor = left;
    }
    if (cursor + entries > right || result.clutRows > region.height) {
      failed = i;
      return std::nullopt;
    }
    result.places[i].clutX = cursor;
    result.places[i].clutY = region.y + region.height - result.clutRows;
    cursor += entries;
  }

  Occupancy occupancy;
  int top = region.y, bottom = region.y + region.height - result.clutRows;
  for (size_t i : order) {
    const PackItem& item = items[i];
    // A page is 64 words wide at the image's corner and holds 256 texels across and down.
    int pageWords = 256 / TexelsPerWord(item.mode);
    bool placed = false;
    for (int y = top; !placed && y + item.height <= bottom; ++y) {
      if ((y & 255) + item.height > 256) continue;
      for (int x = region.x; x + item.words <= right; ++x) {
        if ((x & 63) + item.words > pageWords) continue;
        if (!occupancy.Free(x, y, item.words, item.height)) continue;
        occupancy.Take(x, y, item.words, item.height);
        result.places[i].x = x;
        result.places[i].y = y;
        placed = true;
        break;
      }
    }
    if (!placed) {
      failed = i;
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace tamrosk2::tmdtool

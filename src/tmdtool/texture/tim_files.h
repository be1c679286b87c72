// SPDX-License-Identifier: GPL-3.0-or-later
// Reading TIM files for the texture commands, and the words they describe them with.
#pragma once

#include <optional>
#include <string>

#include "tmdtool/image/rgba_image.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// A TIM file holds at most a frame buffer's worth of words in its blocks (1 MB each) and
// headers; 4 MB is far past any that fits.
inline constexpr uint64_t kMaxTimFileBytes = 4u << 20;

// The file decoded. Returns nullopt with a line in `err` and the exit status in `status`: 2
// when it cannot be read, 1 when it is too large or not a TIM file.
std::optional<TimFile> ReadTimFile(const std::string& path, std::string& err, int& status);

// "4-bit", "8-bit", "16-bit" or "24-bit". Never fails.
std::string DepthName(PixelMode mode);

// Writes `image` to `path` as a PNG file, atomically. Returns the exit status: 0, or 2 with a
// line in `err` when the picture cannot be encoded or the file cannot be written.
int WritePngFile(const std::string& path, const RgbaImage& image, std::string& err);

}  // namespace tamrosk2::tmdtool

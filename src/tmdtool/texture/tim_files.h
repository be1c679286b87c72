// SPDX-License-Identifier: GPL-3.0-or-later
// Reading TIM files for the texture commands, and the words they describe them with.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tmdtool/tim/tim_file.h"

namespace tamrosk2::tmdtool {

// A TIM file holds at most a frame buffer's worth of words in its blocks (1 MB each) and
// headers; 4 MB is far past any that fits.
inline constexpr uint64_t kMaxTimFileBytes = 4u << 20;

// The file decoded, read through `files`. Throws Failure: status 2 when it cannot be read, 1
// when it is too large or not a TIM file ("NAME: not a TIM image: ...").
TimFile ReadTimFile(platform::FileSystem& files, const std::string& path);

// "4-bit", "8-bit", "16-bit" or "24-bit". Never fails.
std::string DepthName(PixelMode mode);

}  // namespace tamrosk2::tmdtool

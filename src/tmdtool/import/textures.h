// SPDX-License-Identifier: GPL-3.0-or-later
// The textures of an import: each image read (PNG or JPEG), scaled down to fit a 256 x 256
// texture page, converted to a TIM image and given its place in the frame buffer.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

struct TextureReport {
  size_t count = 0;      // textures converted
  size_t areaWords = 0;  // frame-buffer words their images take
  size_t clutRows = 0;   // CLUT rows they take
};

// One TargetTexture per source texture, in order, the image files read through `files`. Throws
// Failure (util/failure.h): status 2 for an image file that cannot be opened, 1 for an image
// that cannot be decoded or converted, and when the images do not fit options.vram.
std::vector<TargetTexture> ConvertTextures(platform::FileSystem& files, const SourceModel& model,
                                           const ImportOptions& options, TextureReport& report,
                                           std::vector<std::string>& notes);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG files through libjpeg-turbo's TurboJPEG interface, which reports its failures by return
// value.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "tmdtool/image/rgba_image.h"

namespace tamrosk2::tmdtool {

// True when `bytes` start like a JPEG file (FF D8 FF). Never fails.
bool LooksLikeJpeg(std::span<const uint8_t> bytes);

// A JPEG file as 8-bit RGBA, every pixel opaque. `accept` sees the width and height first and
// returns a reason to refuse the image (then nothing is decoded), or an empty string. Throws
// Failure (util/failure.h, status 1) with libjpeg-turbo's reason, or that of `accept`, and
// std::bad_alloc when memory runs out.
using JpegAccept = std::function<std::string(int, int)>;
RgbaImage DecodeJpegRgba(std::span<const uint8_t> bytes, const JpegAccept& accept);

}  // namespace tamrosk2::tmdtool

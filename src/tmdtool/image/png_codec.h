// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files through libpng's simplified interface, which reports its failures by return value
// (no long jumps through this program's frames).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tmdtool/render/raster.h"

namespace tamrosk2::tmdtool {

// The picture as the bytes of an 8-bit RGB PNG file. Returns nullopt, with libpng's reason in
// `error`, when libpng cannot encode it.
std::optional<std::vector<uint8_t>> EncodePng(const Picture& picture, std::string& error);

// A PNG file's pixels as 8-bit RGB (any colour type and depth is converted; transparency is
// dropped). Returns nullopt, with libpng's reason in `error`, for bytes that are not a PNG file.
std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, std::string& error);

}  // namespace tamrosk2::tmdtool

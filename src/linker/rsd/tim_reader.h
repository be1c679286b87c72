// SPDX-License-Identifier: GPL-3.0-or-later
// Texture page and CLUT ids from the headers of a TIM image.
#pragma once

#include <optional>

#include "format/records.h"
#include "linker/run/dependency_log.h"
#include "platform/file_system.h"

namespace tamrosk2 {

// Takes one line of an RSD file (as ReadLine left it). A TEX line ("TEX[" somewhere, a ']',
// then blanks, tabs and '=' before a file name) opens the named TIM file in `files` and
// returns the ids read from its headers, with the image's offset in texels within its texture
// page. Any other line returns nothing and opens no file. A TIM file that cannot be opened, or
// whose headers are cut short, ends the run with its message. The TIM file is recorded in
// `dependencies` where one is given.
std::optional<TextureEntry> ReadTextureEntry(const char* line, platform::FileSystem& files,
                                             DependencyLog* dependencies = nullptr);

}  // namespace tamrosk2

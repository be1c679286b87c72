// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/texture/tim_files.h"

#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool {

TimFile ReadTimFile(platform::FileSystem& files, const std::string& path) {
  std::vector<uint8_t> bytes = ReadInputFile(files, path, kMaxTimFileBytes);
  // Only the decoding runs inside WithContext, so a file that cannot be read is not reported as
  // being no TIM image.
  return WithContext(path + ": not a TIM image: ", "", [&] { return DecodeTim(bytes); });
}

std::string DepthName(PixelMode mode) {
  switch (mode) {
    case PixelMode::k4Bit:
      return "4-bit";
    case PixelMode::k8Bit:
      return "8-bit";
    case PixelMode::k16Bit:
      return "16-bit";
    case PixelMode::k24Bit:
      // Leaves the switch for the final return, so every path returns a string; a value outside
      // the four modes would also read "24-bit".
      break;
  }
  return "24-bit";
}

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/texture/tim_files.h"

#include "tmdtool/image/png_codec.h"
#include "tmdtool/util/exit_status.h"
#include "tmdtool/util/file_io.h"

namespace tamrosk2::tmdtool {

// Reads TIM files and writes PNG files for the commands, turning each failure into an exit status.
// ReadTimFile sets `status` only on failure, so a caller looks at it only after nullopt. In
// WritePngFile the picture is encoded in full before the output path is touched, so an encoding
// failure leaves what is there alone.
std::optional<TimFile> ReadTimFile(const std::string& path, std::string& err, int& status) {
  bool tooLarge = false;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, err, kMaxTimFileBytes, &tooLarge);
  if (!bytes) {
    status = tooLarge ? kExitFailedCheck : kExitUsageOrIo;
    return std::nullopt;
  }
  std::string error;
  std::optional<TimFile> tim = DecodeTim(*bytes, error);
  if (!tim) {
    err += "tmdtool: " + path + ": not a TIM image: " + error + "\n";
    status = kExitFailedCheck;
  }
  return tim;
}

std::string DepthName(PixelMode mode) {
  switch (mode) {
    case PixelMode::k4Bit:
      return "4-bit";
    case PixelMode::k8Bit:
      return "8-bit";
    case PixelMode::k16Bit:
      return "16-bit";
    // The 24-bit case leaves the switch for the final return, which also gives a value outside the
    // four modes a name.
    case PixelMode::k24Bit:
      break;
  }
  return "24-bit";
}

int WritePngFile(const std::string& path, const RgbaImage& image, std::string& err) {
  std::string error;
  std::optional<std::vector<uint8_t>> png = EncodePngRgba(image, error);
  if (!png) {
    err += "tmdtool: the picture cannot be encoded: " + error + "\n";
    return kExitUsageOrIo;
  }
  if (!WriteFileAtomically(path, *png, err)) return kExitUsageOrIo;
  return kExitSuccess;
}

}  // namespace tamrosk2::tmdtool

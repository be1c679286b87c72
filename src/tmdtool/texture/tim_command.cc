// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool tim IN.png OUT.tim: a PNG file as a TIM file.
#include <algorithm>

#include "tmdtool/image/png_codec.h"
#include "tmdtool/texture/texture_commands.h"
#include "tmdtool/texture/tim_files.h"
#include "tmdtool/util/exit_status.h"
#include "tmdtool/util/file_io.h"
#include "tmdtool/util/text_format.h"

namespace tamrosk2::tmdtool {

namespace {

// The largest image the frame buffer holds is 4096 x 512 texels at 4-bit; stored as 16-bit RGBA
// without compression its PNG file takes 16 MB and a little. Twice that is far past any file
// that holds an image which fits.
constexpr uint64_t kMaxPngFileBytes = 32u << 20;

// The depth of the fewest words a texel that the encoder may pick for an image of this
// header: the one asked for, else 4-bit (8-bit for an indexed file of more than 16 entries).
PixelMode SmallestDepth(TimDepth depth, const PngHeader& header) {
  switch (depth) {
    case TimDepth::k4Bit:
      return PixelMode::k4Bit;
    case TimDepth::k8Bit:
      return PixelMode::k8Bit;
    case TimDepth::k16Bit:
      return PixelMode::k16Bit;
    case TimDepth::k24Bit:
      return PixelMode::k24Bit;
    case TimDepth::kAuto:
      break;
  }
  return header.paletteSize > 16 ? PixelMode::k8Bit : PixelMode::k4Bit;
}

// Why an image of this header cannot lie in the frame buffer at the position asked for, or an
// empty string; seen before any pixel is decoded.
std::string RefusalFromHeader(const TimEncodeOptions& encode, const PngHeader& header,
                              bool& refused) {
  refused = true;
  PixelMode mode = SmallestDepth(encode.depth, header);
  int perWord = TexelsPerWord(mode);
  int64_t words = mode == PixelMode::k24Bit ? (3 * int64_t{header.width} + 1) / 2
                                            : (int64_t{header.width} + perWord - 1) / perWord;
  int freeWords = kFrameBufferWidth - encode.imageX;
  int freeLines = kFrameBufferHeight - encode.imageY;
  if (words <= freeWords && header.height <= freeLines) {
    refused = false;
    return {};
  }
  int64_t mostTexels =
      mode == PixelMode::k24Bit ? int64_t{freeWords} * 2 / 3 : int64_t{freeWords} * perWord;
  return "the image is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
         " pixels; from " + std::to_string(encode.imageX) + "," + std::to_string(encode.imageY) +
         " the frame buffer holds at most " + std::to_string(mostTexels) + "x" +
         std::to_string(freeLines) + " at " + DepthName(mode) + "; nothing is decoded";
}

std::string Report(const TimCommandOptions& options, const TimEncoding& encoding) {
  const TimFile& tim = encoding.tim;
  PageOffset offset = PageOffsetOf(tim.Mode(), tim.image.x, tim.image.y);
  std::string line =
      options.output + ": " + std::to_string(tim.Width()) + "x" + std::to_string(tim.Height()) +
      " texels, " + DepthName(tim.Mode()) + ", " + std::to_string(encoding.colours) +
      (encoding.colours == 1 ? " colour" : " colours") +
      (encoding.quantised ? " (quantised)" : "") + ", image " + ImageRect(tim).Text();
  if (std::optional<FrameRect> clut = ClutRect(tim)) line += ", CLUT " + clut->Text();
  line += ", page id " + Hex(TexturePageId(tim.Mode(), tim.image.x, tim.image.y), 4);
  if (offset.du != 0 || offset.dv != 0) {
    line += " (texels from " + std::to_string(offset.du) + "," + std::to_string(offset.dv) + ")";
  }
  if (tim.clut) line += ", CLUT id " + Hex(ClutId(tim.clut->x, tim.clut->y), 4);
  return line + "\n";
}

}  // namespace

int RunTimCommand(const TimCommandOptions& options, std::string& out, std::string& err) {
  bool tooLarge = false;
  std::optional<std::vector<uint8_t>> bytes =
      ReadWholeFile(options.input, err, kMaxPngFileBytes, &tooLarge);
  if (!bytes) return tooLarge ? kExitFailedCheck : kExitUsageOrIo;
  std::string error;
  bool refused = false;
  std::optional<RgbaImage> image = DecodePngRgba(
      *bytes,
      [&](const PngHeader& header) { return RefusalFromHeader(options.encode, header, refused); },
      error);
  if (!image) {
    err += "tmdtool: " + options.input + ": " +
           (refused ? error : "not a PNG image that can be decoded: " + error) + "\n";
    return kExitFailedCheck;
  }
  bytes.reset();
  std::optional<TimEncoding> encoding = EncodeTimImage(*image, options.encode, error);
  if (!encoding) {
    err += "tmdtool: " + options.input + ": " + error + "\n";
    return kExitFailedCheck;
  }
  std::string problem = CheckPlacement(encoding->tim, options.allowPageCross);
  if (!problem.empty()) {
    // Where crossing a page is all that is wrong, say how to allow it.
    bool onlyCrossing = CheckPlacement(encoding->tim, true).empty();
    err += "tmdtool: " + options.input + ": " + problem +
           (onlyCrossing ? " (--allow-page-cross for an image that is no texture)" : "") +
           "; nothing is written\n";
    return kExitFailedCheck;
  }
  if (encoding->paddedTexels > 0) {
    err += "tmdtool: note: " + options.input + ": " + std::to_string(image->width) +
           " pixels wide, each row padded to " + std::to_string(encoding->tim.Width()) +
           " texels by repeating its last pixel (a " + DepthName(encoding->tim.Mode()) +
           " row fills whole 16-bit words)\n";
  }
  // The report is made first: once the file has its name nothing may fail for want of memory.
  std::string report = Report(options, *encoding);
  out.reserve(out.size() + report.size());
  if (!WriteFileAtomically(options.output, EncodeTim(encoding->tim), err)) return kExitUsageOrIo;
  out += report;
  return kExitSuccess;
}

int RunPngCommand(const PngCommandOptions& options, std::string& out, std::string& err) {
  int status = kExitSuccess;
  std::optional<TimFile> tim = ReadTimFile(options.input, err, status);
  if (!tim) return status;
  if (tim->Width() == 0 || tim->Height() == 0) {
    err += "tmdtool: " + options.input + ": its image is empty; nothing is written\n";
    return kExitFailedCheck;
  }
  std::string error;
  std::optional<RgbaImage> image = DecodeTimImage(*tim, options.clutRow, error);
  if (!image) {
    err += "tmdtool: " + options.input + ": " + error + "; nothing is written\n";
    return kExitFailedCheck;
  }
  std::string report = options.output + ": " + std::to_string(image->width) + "x" +
                       std::to_string(image->height) + " pixels from a " + DepthName(tim->Mode()) +
                       " image";
  if (tim->clut && ClutEntries(tim->Mode()) > 0) {
    report += ", CLUT row " + std::to_string(options.clutRow) + " of " +
              std::to_string(tim->clut->height);
  }
  report += "\n";
  out.reserve(out.size() + report.size());
  status = WritePngFile(options.output, *image, err);
  if (status != kExitSuccess) return status;
  out += report;
  return kExitSuccess;
}

}  // namespace tamrosk2::tmdtool

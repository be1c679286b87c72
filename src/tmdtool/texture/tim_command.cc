// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool tim IN.png OUT.tim: a PNG file as a TIM file.
#include <algorithm>

#include "tmdtool/image/png_codec.h"
#include "tmdtool/texture/texture_commands.h"
#include "tmdtool/texture/tim_files.h"
#include "tmdtool/util/failure.h"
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
std::string RefusalFromHeader(const TimEncodeOptions& encode, const PngHeader& header) {
  PixelMode mode = SmallestDepth(encode.depth, header);
  int perWord = TexelsPerWord(mode);
  int64_t words = mode == PixelMode::k24Bit ? (3 * int64_t{header.width} + 1) / 2
                                            : (int64_t{header.width} + perWord - 1) / perWord;
  std::string past = PastFrameBufferEdge(encode.imageX, encode.imageY, words, header.height);
  if (past.empty()) return {};
  int freeWords = kFrameBufferWidth - encode.imageX;
  int64_t mostTexels =
      mode == PixelMode::k24Bit ? int64_t{freeWords} * 2 / 3 : int64_t{freeWords} * perWord;
  return "the image of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
         " pixels (" + std::to_string(words) + "x" + std::to_string(header.height) + " words at " +
         DepthName(mode) + ") at " + std::to_string(encode.imageX) + "," +
         std::to_string(encode.imageY) + " " + past + "; at most " + std::to_string(mostTexels) +
         "x" + std::to_string(kFrameBufferHeight - encode.imageY) +
         " pixels fit there; nothing is decoded";
}

// The PNG file's pixels. Throws Failure (status 1) for a file that cannot be decoded or an
// image that cannot lie where it is asked to, refused from its header.
RgbaImage ReadPngImage(const TimCommandOptions& options, platform::FileSystem& files) {
  std::vector<uint8_t> bytes = ReadInputFile(files, options.input, kMaxPngFileBytes);
  bool refused = false;
  auto accept = [&](const PngHeader& header) {
    std::string refusal = RefusalFromHeader(options.encode, header);
    refused = !refusal.empty();
    return refusal;
  };
  try {
    return DecodePngRgba(bytes, accept);
  } catch (Failure& failure) {
    failure.sentence.insert(
        0, options.input + ": " + (refused ? "" : "not a PNG image that can be decoded: "));
    throw;
  }
}

// Throws Failure (status 1) when the image or its CLUT may not lie where they are.
void CheckPlaced(const TimCommandOptions& options, const TimFile& tim) {
  std::string problem = CheckPlacement(tim, options.allowPageCross);
  if (problem.empty()) return;
  // Where crossing a page is all that is wrong, say how to allow it.
  bool onlyCrossing = CheckPlacement(tim, true).empty();
  throw Failure{
      kExitFailedCheck,
      options.input + ": " + problem +
          (onlyCrossing ? "; --allow-page-cross allows it for an image used as no texture" : "") +
          "; nothing is written"};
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

void RunTimCommand(const TimCommandOptions& options, platform::FileSystem& files, OutputSink& out,
                   std::string& err) {
  RgbaImage image = ReadPngImage(options, files);
  TimEncoding encoding =
      WithContext(options.input + ": ", "", [&] { return EncodeTimImage(image, options.encode); });
  CheckPlaced(options, encoding.tim);
  if (encoding.quantised && !options.encode.dither) {
    AddNote(err, options.input + ": " + std::to_string(encoding.sourceColours) +
                     " colours quantised to " + std::to_string(encoding.colours) +
                     " without dithering; --dither may band less");
  }
  if (encoding.paddedTexels > 0) {
    AddNote(err, options.input + ": " + std::to_string(image.width) +
                     " pixels wide, each row padded to " + std::to_string(encoding.tim.Width()) +
                     " texels by repeating its last pixel (a " + DepthName(encoding.tim.Mode()) +
                     " row fills whole 16-bit words)");
  }
  // The report is made first: once the file has its name nothing may fail for want of memory.
  std::string report = Report(options, encoding);
  WriteOutputFile(files, options.output, EncodeTim(encoding.tim));
  out.Write(report);
}

void RunPngCommand(const PngCommandOptions& options, platform::FileSystem& files, OutputSink& out) {
  TimFile tim = ReadTimFile(files, options.input);
  if (tim.Width() == 0 || tim.Height() == 0) {
    throw Failure{kExitFailedCheck,
                  options.input + ": its image of " + std::to_string(tim.Width()) + "x" +
                      std::to_string(tim.Height()) + " texels holds no texel; nothing is written"};
  }
  RgbaImage image = WithContext(options.input + ": ", "; nothing is written",
                                [&] { return DecodeTimImage(tim, options.clutRow); });
  std::string report = options.output + ": " + std::to_string(image.width) + "x" +
                       std::to_string(image.height) + " pixels from a " + DepthName(tim.Mode()) +
                       " image";
  if (tim.clut && ClutEntries(tim.Mode()) > 0) {
    report +=
        ", CLUT row " + std::to_string(options.clutRow) + " of " + std::to_string(tim.clut->height);
  }
  report += "\n";
  WritePngFile(files, options.output, image);
  out.Write(report);
}

}  // namespace tamrosk2::tmdtool

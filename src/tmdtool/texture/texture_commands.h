// SPDX-License-Identifier: GPL-3.0-or-later
// The texture commands of tmdtool: PNG to TIM, TIM to PNG, and a map of the frame buffer. Each
// runs on files, read and written through `files`, writes its results on `out` and its notes
// on `err`, and throws Failure (util/failure.h) when it cannot do its work; no output file is
// left behind then.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/tim/placement.h"
#include "tmdtool/tim/tim_encoder.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {

struct TimCommandOptions {
  std::string input, output;  // IN.png, OUT.tim
  TimEncodeOptions encode;
  bool allowPageCross = false;
};

// `tmdtool tim`: the PNG file as a TIM file, placed and checked, with one line on `out`.
// Throws Failure: status 1 for a PNG file that cannot be decoded, an image too large for the
// frame buffer at its position (refused from the header, before any pixel is decoded) or a
// placement that fails a check; 2 for files that cannot be read or written.
void RunTimCommand(const TimCommandOptions& options, platform::FileSystem& files, OutputSink& out,
                   std::string& err);

struct PngCommandOptions {
  std::string input, output;  // IN.tim, OUT.png
  int clutRow = 0;
};

// `tmdtool png`: the TIM image decoded into a PNG file (transparency as alpha 0). Throws
// Failure: status 1 for a file that is not a TIM image or has no such CLUT row, 2 for I/O.
void RunPngCommand(const PngCommandOptions& options, platform::FileSystem& files, OutputSink& out);

struct VramCommandOptions {
  std::vector<std::string> tims;
  std::vector<FrameRect> displays;
  std::string png;  // empty: no picture
};

// `tmdtool vram`: where each image and CLUT lies, which overlap each other or a display area
// or lie outside the frame buffer (errors), which cross a texture page (notes); with `png` a
// picture of the frame buffer. Returns the exit status: 0, or 1 when it found an error.
// Throws Failure for a file that cannot be read (status 2), is no TIM file (1) or cannot be
// written (2).
int RunVramCommand(const VramCommandOptions& options, platform::FileSystem& files, OutputSink& out);

}  // namespace tamrosk2::tmdtool

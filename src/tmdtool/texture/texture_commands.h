// SPDX-License-Identifier: GPL-3.0-or-later
// The texture commands of tmdtool: PNG to TIM, TIM to PNG, and a map of the frame buffer. Each
// runs on files, writes its results on `out` and its messages on `err`, and returns the exit
// status (util/exit_status.h).
#pragma once

#include <string>
#include <vector>

#include "tmdtool/tim/placement.h"
#include "tmdtool/tim/tim_encoder.h"

namespace tamrosk2::tmdtool {

struct TimCommandOptions {
  std::string input, output;  // IN.png, OUT.tim
  TimEncodeOptions encode;
  bool allowPageCross = false;
};

// `tmdtool tim`: the PNG file as a TIM file, placed and checked, with one line on `out`.
// Status 1 for a PNG file that cannot be decoded, an image too large for the frame buffer at
// its position (refused from the header, before any pixel is decoded) or a placement that
// fails a check; 2 for files that cannot be read or written. No output file is left behind
// on failure.
int RunTimCommand(const TimCommandOptions& options, std::string& out, std::string& err);

struct PngCommandOptions {
  std::string input, output;  // IN.tim, OUT.png
  int clutRow = 0;
};

// `tmdtool png`: the TIM image decoded into a PNG file (transparency as alpha 0). Status 1 for
// a file that is not a TIM image or has no such CLUT row, 2 for I/O.
int RunPngCommand(const PngCommandOptions& options, std::string& out, std::string& err);

struct VramCommandOptions {
  std::vector<std::string> tims;
  std::vector<FrameRect> displays;
  std::string png;  // empty: no picture
};

// `tmdtool vram`: where each image and CLUT lies, which overlap each other or a display area
// or lie outside the frame buffer (errors: status 1), which cross a texture page (notes); with
// `png` a picture of the frame buffer. Status 2 for I/O.
int RunVramCommand(const VramCommandOptions& options, std::string& out, std::string& err);

}  // namespace tamrosk2::tmdtool

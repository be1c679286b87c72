// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tmdtool: a command, its files and its options.
#pragma once

#include <string>
#include <vector>

#include "tmdtool/import/options.h"
#include "tmdtool/render/render.h"

namespace tamrosk2::tmdtool {

enum class Command { kHelp, kDump, kCheck, kObj, kRender, kUnlink, kImport, kGltf };

struct ToolOptions {
  Command command = Command::kHelp;
  std::string input;              // the TMD file
  std::string output;             // OUT.obj, OUT.png, OUT.rsd, or the sets' DIR/NAME for unlink
  bool json = false;              // dump --json
  std::vector<std::string> tims;  // render, unlink and gltf --tim, in the order given
  bool grouped = false;           // unlink --grouped
  bool lossy = false;             // unlink --lossy
  RenderOptions render;
  import::ImportOptions import;  // import: MODEL, OUT.rsd and its options
  bool binaryGltf = true;        // gltf: OUT.glb, else OUT.gltf
  double scale = 1;              // gltf --scale
};

// The usage text, ending with a newline. Never fails.
const char* UsageText();

// Parses the arguments after the program name. Returns false with a one-line reason in
// `error` for a command line that does not make sense.
bool ParseToolCommandLine(const std::vector<std::string>& args, ToolOptions& options,
                          std::string& error);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line gives each command of tmdtool, and the options each command takes,
// declared on the command's CLI11 parser.
#pragma once

#include <string>
#include <vector>

#include "tmdtool/cli/tmd_commands.h"
#include "tmdtool/import/options.h"
#include "tmdtool/texture/texture_commands.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tamrosk2::tmdtool {

// Every command's options; a command reads its own part.
struct CommandOptions {
  std::vector<std::string> files;  // the files named, in order
  TmdCommandOptions tmd;           // dump, check, obj, render, unlink, gltf
  import::ImportOptions import;
  TimCommandOptions tim;
  PngCommandOptions png;
  VramCommandOptions vram;
};

// Each declares a command's options on `app`, bound to `options`. A value an option takes is
// read as it comes, and one that does not do throws Failure (status 2) saying what the option
// takes: "--size takes N or WxH, ..., not "0"". Never fails otherwise.
void DeclareDumpOptions(CLI::App& app, CommandOptions& options);
void DeclareRenderOptions(CLI::App& app, CommandOptions& options);
void DeclareUnlinkOptions(CLI::App& app, CommandOptions& options);
void DeclareImportOptions(CLI::App& app, CommandOptions& options);
void DeclareGltfOptions(CLI::App& app, CommandOptions& options);
void DeclareTimOptions(CLI::App& app, CommandOptions& options);
void DeclarePngOptions(CLI::App& app, CommandOptions& options);
void DeclareVramOptions(CLI::App& app, CommandOptions& options);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of tmdtool that read a TMD file (dump, check, obj, render, unlink, gltf). Each
// reads and writes its files through `files`, writes its results on `out` and its notes on
// `err`, returns the exit status, and throws Failure (util/failure.h) when it cannot do its
// work: status 1 for a file that fails a check or is no TMD file at all (tmd/file_kind.h, one
// sentence whatever the command), 2 for a file that cannot be read or written.
// No output file is left behind then: files are only ever given their names whole.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/render/render.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool {

struct TmdCommandOptions {
  std::string input;              // the TMD file
  std::string output;             // OUT.obj, OUT.png, OUT.glb or OUT.gltf, or unlink's DIR/NAME
  bool json = false;              // dump --json
  std::vector<std::string> tims;  // render, unlink and gltf --tim, in the order given
  bool grouped = false;           // unlink --grouped
  bool lossy = false;             // unlink --lossy
  RenderOptions render;
  bool binaryGltf = true;  // gltf: OUT.glb, else OUT.gltf
  double scale = 1;        // gltf --scale
};

// Writes the dump as it goes; status 0. Throws Failure (1) when parts of the file lie outside
// it or its addresses cannot be read as offsets.
int RunDump(const TmdCommandOptions& options, platform::FileSystem& files, OutputSink& out);

// Writes every finding; status 0, or 1 when the file fails the checks. A file that is no TMD
// file at all has no findings: it throws Failure (1) as every command does.
int RunCheck(const TmdCommandOptions& options, platform::FileSystem& files, OutputSink& out);

// The commands that take only a file that passes the checks: its errors go to `err`, and the
// Failure (1) says that nothing is written. Each returns status 0. Render and gltf note on
// `err` each --tim image that no packet uses (tim/texture_key.h).
int RunObj(const TmdCommandOptions& options, platform::FileSystem& files, std::string& err);
int RunRender(const TmdCommandOptions& options, platform::FileSystem& files, std::string& err);
int RunGltf(const TmdCommandOptions& options, platform::FileSystem& files, std::string& err);

// Writes the RSD sets and the report; status 0. Throws Failure (1) for a file that RSD text
// cannot say without --lossy, or that cannot be unlinked at all.
int RunUnlink(const TmdCommandOptions& options, platform::FileSystem& files, OutputSink& out);

}  // namespace tamrosk2::tmdtool

// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool: see, check and export the TMD files that tamrosk2 writes.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/cli/tool.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/memory_watch.h"

int main(int argc, char** argv) {
  tamrosk2::tmdtool::WatchMemory();
  tamrosk2::tmdtool::StreamSink out(stdout);
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string err;
    int status = tamrosk2::tmdtool::RunTool(args, tamrosk2::platform::RealFiles(), out, err);
    bool written = out.Flush();
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stderr);
    // Results that did not reach standard output are an I/O error, not a success.
    if (!written && status == tamrosk2::tmdtool::kExitSuccess) {
      status = tamrosk2::tmdtool::kExitUsageOrIo;
    }
    return status;
  } catch (const std::bad_alloc&) {
    // The results made so far go out, so that standard output holds the beginning of the
    // complete results; files are only written whole, so none is left. Then one line tells
    // why, and printing it takes no memory.
    out.Flush();
    tamrosk2::tmdtool::PrintOutOfMemory();
    return tamrosk2::tmdtool::kExitUsageOrIo;
  }
}

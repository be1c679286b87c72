// SPDX-License-Identifier: GPL-3.0-or-later
// The model read in a process of its own: the reader child (platform/isolated_run.h) runs
// ReadModel under its limits and sandbox and hands the model over in the form of handover.h,
// which this process checks before it uses any of it. A crash, a limit reached or a malformed
// hand-over is one Failure naming the model file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// The model options.model names, as ReadModel (model_reader.h) reads it: in a reader child
// under options.reader's limits when `files` is the real file system, options.reader.ownProcess
// is set and the system has such a child; else in this process. Throws what ReadModel throws,
// and Failure (status 1) naming the model for a child that crashed ("ship.fbx: the model reader
// crashed (signal 11, Segmentation fault)"), went past its time or memory limit, or handed over
// something malformed; status 2 for a child that could not be started or sandboxed.
SourceModel ReadModelIsolated(platform::FileSystem& files, const ImportOptions& options);

// The reader child's work: the model at `path` in `files`, read by ReadModel, in the hand-over
// form, or the Failure it threw in that form. Throws std::bad_alloc when memory runs out.
std::vector<uint8_t> ReadIntoHandOver(platform::FileSystem& files, const std::string& path,
                                      const ReadLimits& limits);

// Called in the reader child once its sandbox is up, before it reads `path`. It does nothing;
// a test build of tmdtool (tests/tmdtool/import/reader_faults.cc) puts its own in its place
// to make the child crash, spin, or try what the sandbox refuses. Never fails.
void ReaderChildStarts(const std::string& path);

}  // namespace tamrosk2::tmdtool::import

// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool import: a model file (glTF, OBJ, FBX, COLLADA, 3DS or Stanford PLY) into an RSD set
// that tamrosk2 links.
#pragma once

#include "platform/file_system.h"
#include "tmdtool/import/options.h"
#include "tmdtool/util/output_sink.h"

namespace tamrosk2::tmdtool::import {

// Reads options.model and writes the RSD set options.output names (with its PLY, MAT, GRP and
// TIM files; with several sets OUT_00.rsd, OUT_01.rsd, ...), every file read and written and
// every directory made through `files`. The report goes to `out` once the files are written.
// Throws Failure (util/failure.h): status 1 for a model that cannot be imported, 2 for a file
// that cannot be read or written. A failed run leaves no file behind, nor a directory made.
void RunImport(const ImportOptions& options, platform::FileSystem& files, OutputSink& out);

// True when this tmdtool was built with the importer.
bool ImporterBuilt();

}  // namespace tamrosk2::tmdtool::import

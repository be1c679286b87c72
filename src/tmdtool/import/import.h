// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool import: a model file (glTF, OBJ, FBX and the rest that Assimp reads) into an RSD set
// that tamrosk2 links.
#pragma once

#include <string>

#include "tmdtool/import/options.h"

namespace tamrosk2::tmdtool::import {

// Reads options.model and writes the RSD set options.output names (with its PLY, MAT, GRP and
// TIM files; with several sets OUT_00.rsd, OUT_01.rsd, ...). The report goes to `out`, the one
// message of a failure to `err`. Returns the exit status: 0 success, 1 a model that cannot be
// imported, 2 a file that cannot be read or written. A failed run leaves no file behind.
int RunImport(const ImportOptions& options, std::string& out, std::string& err);

// True when this tmdtool was built with the importer.
bool ImporterBuilt();

}  // namespace tamrosk2::tmdtool::import

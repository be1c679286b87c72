// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool built without its model readers: the import command says so.
#include "tmdtool/import/import.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {

void RunImport(const ImportOptions&, platform::FileSystem&, OutputSink&) {
  throw Failure{kExitUsageOrIo,
                "this tmdtool was built without Assimp and tinyobjloader (Debian: libassimp-dev, "
                "libtinyobjloader-dev), so it cannot import models"};
}

bool ImporterBuilt() { return false; }

}  // namespace tamrosk2::tmdtool::import

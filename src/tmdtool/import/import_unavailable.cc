// SPDX-License-Identifier: GPL-3.0-or-later
// tmdtool built without Assimp: the import command says so.
#include "tmdtool/import/import.h"

namespace tamrosk2::tmdtool::import {

int RunImport(const ImportOptions&, std::string&, std::string& err) {
  err +=
      "tmdtool: this tmdtool was built without Assimp (Debian: libassimp-dev), so it cannot "
      "import models\n";
  return 2;
}

bool ImporterBuilt() { return false; }

}  // namespace tamrosk2::tmdtool::import

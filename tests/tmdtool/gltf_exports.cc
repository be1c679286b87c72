// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/gltf_exports.h"

#include <filesystem>

#include "support/test_support.h"

namespace tamrosk2::tmdtool::testing {

// Makes the export directory on demand, then writes the bytes there under the given name.
void KeepForValidator(const std::string& name, std::string_view bytes) {
  std::filesystem::path dir = TMDTOOL_GLTF_EXPORTS;
  std::error_code error;
  // The error code overload reports a failure in `error` instead of throwing filesystem_error into
  // the calling test.
  std::filesystem::create_directories(dir, error);
  tamrosk2::testing::WriteFile((dir / name).string(), bytes);
}

}  // namespace tamrosk2::tmdtool::testing

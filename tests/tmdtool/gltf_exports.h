// SPDX-License-Identifier: GPL-3.0-or-later
// Every glTF file the tests export is kept in one directory of the build, where
// scripts/validate-gltf hands them all to the Khronos validator.
#pragma once

#include <string>
#include <string_view>

namespace tamrosk2::tmdtool::testing {

// Keeps a copy of `bytes` as `name` (say "export_test_two.glb") for the validator. Never fails
// the test: the validator finds a copy that is missing.
void KeepForValidator(const std::string& name, std::string_view bytes);

}  // namespace tamrosk2::tmdtool::testing
